#!/usr/bin/env python3
"""Runs sorvane.exe under Wine the way the hosts start it and checks that the
result is what a host can apply.

Usage: host_runs.py SORVANE_EXE FIXTURES_DIR SAMPLES_DIR

UTAU starts the plug-in with a Windows path; OpenUtau, on Linux and macOS,
through Wine with a Unix path. Both start it in the plug-in's own folder.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

EXE, FIXTURES, SAMPLES = sys.argv[1:4]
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
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print(f"{len(failures)} check(s) failed")
        return 1
    print("host runs: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
