#!/usr/bin/env python3
"""Runs sorvane.exe under Wine the way the hosts start it and checks that the
result is what a host can apply.

Usage: host_runs.py SORVANE_EXE FIXTURES_DIR SAMPLES_DIR NATIVE_SORVANE

UTAU starts the plug-in with a Windows path; OpenUtau, on Linux and macOS,
through Wine with a Unix path. Both start it in the plug-in's own folder.
NATIVE_SORVANE is the program built for this system: a song tuned under Wine
must come out as it does there.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

EXE, FIXTURES, SAMPLES, NATIVE = sys.argv[1:5]
ENV = dict(os.environ)
ENV.setdefault("WINEDEBUG", "-all")
ENV.setdefault("WINEDLLOVERRIDES", "mscoree,mshtml=")
ENV.setdefault("WINEPREFIX", os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "build", "wineprefix"))

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message)


def win_path(unix_path):
    out = subprocess.run(["winepath", "-w", unix_path], env=ENV, capture_output=True, check=True)
    return out.stdout.decode("utf-8").strip()


def run(plugin_dir, args):
    return subprocess.run(["wine", os.path.join(plugin_dir, "sorvane.exe")] + args, cwd=plugin_dir, env=ENV,
                          capture_output=True, timeout=120)


def run_native(args):
    return subprocess.run([NATIVE] + args, capture_output=True, timeout=120)


def make_bank(folder, lyrics):
    """A voicebank with an oto.ini entry of its own timing for every lyric."""
    os.makedirs(folder)
    with open(os.path.join(folder, "oto.ini"), "wb") as f:
        for i, lyric in enumerate(sorted(lyrics)):
            f.write(f"{i}.wav={lyric},{10 + i},60,-200,{40 + 7 * i},{15 + 2 * i}\r\n".encode("cp932"))


def check_same_as_native(label, work, raw, bank, plugin_dir):
    """OpenUtau on Linux or macOS: the song and its VoiceDir as Unix paths,
    the plug-in's folder (the working folder) on C:. The song must come out
    as the native build tunes it with the same bank, which it does not when
    the bank was missed."""
    utf8 = raw.startswith(b"\xef\xbb\xbf")
    encode = (lambda text: text.encode("utf-8")) if utf8 else (lambda text: text.encode("cp932"))
    with_bank = raw.replace(b"VoiceDir=@CORPUS@/voice/ja_vcv", b"VoiceDir=" + encode(bank))
    without = raw.replace(b"VoiceDir=@CORPUS@/voice/ja_vcv", b"VoiceDir=" + encode(bank + " gone"))
    outputs = {}
    for name, content in (("wine", with_bank), ("native", with_bank), ("no bank", without)):
        target = os.path.join(work, f"{label} {name}.tmp")
        with open(target, "wb") as f:
            f.write(content)
        store = os.path.join(work, f"{label} {name}.ini")
        if name == "wine":
            result = run(plugin_dir, ["--apply", "--store", win_path(store), target])
        else:
            result = run_native(["--apply", "--store", store, target])
        check(result.returncode == 0, f"{label} {name}: exit {result.returncode}: {result.stderr.decode(errors='replace')}")
        said = result.stdout.decode("utf-8", errors="replace")
        check(("no voicebank was read" in said) == (name == "no bank"), f"{label} {name}: summary {said!r}")
        with open(target, "rb") as f:
            outputs[name] = f.read()
    check(outputs["native"] != outputs["no bank"], f"{label}: the bank does not change the song; the check proves nothing")
    check(outputs["wine"] == outputs["native"], f"{label}: tuned under Wine differently from the native build")


def sections(text):
    """(name, lines) for every section, in order."""
    result = []
    for line in re.split(r"\r\n|\r|\n", text):
        if line.startswith("[#"):
            result.append((line, []))
        elif line and result:
            result[-1][1].append(line)
    return result


def selected(text):
    return [name for name, _ in sections(text) if name not in ("[#SETTING]", "[#VERSION]", "[#PREV]", "[#NEXT]")]


def decode(raw):
    if raw.startswith(b"\xef\xbb\xbf"):
        return raw[3:].decode("utf-8")
    try:
        return raw.decode("utf-8")
    except UnicodeDecodeError:
        return raw.decode("cp932")


def check_applicable(label, before, after):
    """The sections come back in their order, every line is Name=Value, and the
    pitch-bend widths and pitches hold numbers only, as many of each."""
    check(selected(after) == selected(before), f"{label}: sections {selected(after)} != {selected(before)}")
    for name, lines in sections(after):
        keys = {}
        for line in lines:
            check(re.fullmatch(r"[A-Za-z@$][^=]*=.*", line) is not None, f"{label} {name}: not Name=Value: {line!r}")
            key, _, value = line.partition("=")
            keys[key] = value
        for key in ("PBW", "PBY"):
            if key in keys:
                check(re.fullmatch(r"[0-9.,\-]*", keys[key]) is not None, f"{label} {name}: {key}={keys[key]}")
        if "PBW" in keys or "PBY" in keys:
            check(len(keys.get("PBW", "").split(",")) == len(keys.get("PBY", "").split(",")),
                  f"{label} {name}: PBW and PBY differ in count: {keys.get('PBW')} / {keys.get('PBY')}")
        check("PBS" in keys, f"{label} {name}: no PBS")


def main():
    work = tempfile.mkdtemp(prefix="sorvane-e2e-")
    cleanup = [work]
    try:
        # a user folder with a blank and Japanese letters, as on many machines
        home = os.path.join(work, "ユーザー name")
        plugin_dir = os.path.join(home, "plugins", "Sorvane")
        os.makedirs(plugin_dir)
        shutil.copy(EXE, os.path.join(plugin_dir, "sorvane.exe"))
        store = os.path.join(home, "settings.ini")
        voice = os.path.join(SAMPLES, "voice", "sorvane_demo")

        styles = {
            "utau": ("furusato-utau.tmp", "windows"),
            "utau-version": ("furusato-utau-version.tmp", "windows"),
            "openutau": ("furusato-openutau.tmp", "unix"),
            "openutau-utf8": ("furusato-openutau-utf8.tmp", "unix"),
        }
        for label, (name, paths) in styles.items():
            with open(os.path.join(FIXTURES, "hosts", "styles", name), "rb") as f:
                raw = f.read()
            voice_dir = (win_path(voice) if paths == "windows" else voice).encode("utf-8")
            raw = raw.replace(b"VoiceDir=@CORPUS@/voice/ja_vcv", b"VoiceDir=" + voice_dir)
            target = os.path.join(home, "temp " + label + ".tmp")
            with open(target, "wb") as f:
                f.write(raw)
            arg = win_path(target) if paths == "windows" else target
            result = run(plugin_dir, ["--apply", "--store", win_path(store), arg])
            check(result.returncode == 0, f"{label}: exit {result.returncode}: {result.stderr.decode(errors='replace')}")
            with open(target, "rb") as f:
                after = f.read()
            check(after != raw, f"{label}: file not rewritten")
            check(after.startswith(b"\xef\xbb\xbf") == raw.startswith(b"\xef\xbb\xbf"), f"{label}: byte-order mark")
            check_applicable(label, decode(raw), decode(after))

        # an older host passed the path with blanks unquoted
        target = os.path.join(home, "temp split.tmp")
        with open(os.path.join(FIXTURES, "hosts", "styles", "furusato-utau.tmp"), "rb") as f:
            raw = f.read()
        with open(target, "wb") as f:
            f.write(raw)
        result = run(plugin_dir, ["--apply", "--store", win_path(store)] + win_path(target).split(" "))
        check(result.returncode == 0, f"split path: exit {result.returncode}: {result.stderr.decode(errors='replace')}")
        with open(target, "rb") as f:
            check(f.read() != raw, "split path: file not rewritten")

        # refused runs leave the file exactly as it was
        refusals = {
            "no number": open(os.path.join(FIXTURES, "hosts", "error.txt"), "rb").read(),
            "tempo 0": b"[#SETTING]\r\nTempo=0\r\n[#0000]\r\nLength=480\r\nLyric=a\r\nNoteNum=60\r\n",
        }
        for label, raw in refusals.items():
            target = os.path.join(home, "refused.tmp")
            with open(target, "wb") as f:
                f.write(raw)
            result = run(plugin_dir, ["--apply", "--store", win_path(store), target])
            check(result.returncode == 1, f"refused {label}: exit {result.returncode}")
            with open(target, "rb") as f:
                check(f.read() == raw, f"refused {label}: file changed")
            check(len(result.stderr) > 0, f"refused {label}: no message")

        # the plug-in's folder on C:, the voicebank in a folder with a blank and Japanese letters
        c_plugin_dir = os.path.join(ENV["WINEPREFIX"], "drive_c", "users", "Public", "プラグイン " + os.path.basename(work), "Sorvane")
        os.makedirs(c_plugin_dir)
        cleanup.append(os.path.dirname(c_plugin_dir))
        shutil.copy(EXE, os.path.join(c_plugin_dir, "sorvane.exe"))
        check(win_path(c_plugin_dir).upper().startswith("C:"), f"{c_plugin_dir} is not on C:")
        for label in ("openutau", "openutau-utf8"):
            with open(os.path.join(FIXTURES, "hosts", "styles", styles[label][0]), "rb") as f:
                raw = f.read()
            lyrics = set(re.findall(r"^Lyric=(.*?)\r?$", decode(raw), re.M))
            bank = os.path.join(work, "音源 " + label)
            make_bank(bank, lyrics)
            check_same_as_native(label, work, raw, bank, c_plugin_dir)

        flank_store = os.path.join(home, "flank.ini")
        with open(flank_store, "w", encoding="utf-8") as f:
            f.write("[Now]\nEnvPhraseMinVol=0\n")
        target = os.path.join(home, "flank.tmp")
        with open(os.path.join(FIXTURES, "hosts", "styles", "furusato-utau.tmp"), "rb") as f:
            raw = f.read()
        with open(target, "wb") as f:
            f.write(raw)
        result = run(plugin_dir, ["--apply", "--store", win_path(flank_store), target])
        check(result.returncode == 1, f"flank 0: exit {result.returncode}")
        with open(target, "rb") as f:
            check(f.read() == raw, "flank 0: file changed")
    finally:
        for folder in cleanup:
            shutil.rmtree(folder, ignore_errors=True)
    if failures:
        print(f"{len(failures)} check(s) failed")
        return 1
    print("host runs: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
