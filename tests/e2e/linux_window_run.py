#!/usr/bin/env python3
"""Starts the packaged Linux sorvane the way OpenUtau on Linux starts a plug-in
and presses its window's buttons with the mouse and keyboard of an X server.

Usage: linux_window_run.py PACKAGE_TAR_GZ FIXTURES_DIR SAMPLES_DIR

OpenUtau starts execute= directly, with the plug-in's folder as working folder
and the plug-in file's path, in double quotes, as the only argument. The test
unpacks the package into a Plugins folder, starts its own Xvfb, and checks:
- OK through the window writes the same bytes as the headless --apply with the
  same settings (a fresh store: the factory settings) and stores "Now";
- Escape leaves the file and the store untouched;
- without a display the program says it needs one, names --apply and touches
  nothing;
- sorvane hands the dialog to sorvane-window beside it: without that file it
  names the missing file and touches nothing.
"""
import os
import shlex
import shutil
import subprocess
import sys
import tarfile
import tempfile
import time

PACKAGE, FIXTURES, SAMPLES = sys.argv[1:4]
CAPTION = "Sorvane ver1.11"
OK_CENTRE = (318 + 40, 503 + 12)  # Button1 in the dialog's layout, at scale 1
READ_CENTRE = (294 + 13, 7 + 11)  # btn_PreRead

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message)


def start_xvfb():
    """A server of our own on a free display number."""
    read, write = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                              pass_fds=[write], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(read, 16)
        if not chunk:
            raise RuntimeError("Xvfb did not start")
        number += chunk
    os.close(read)
    return server, ":" + number.decode().strip()


def song(home, name):
    """The OpenUtau-style sample song with its voicebank, under a folder with a blank and Japanese letters."""
    with open(os.path.join(FIXTURES, "hosts", "styles", "furusato-openutau-utf8.tmp"), "rb") as f:
        raw = f.read()
    voice = os.path.abspath(os.path.join(SAMPLES, "voice", "sorvane_demo")).encode("utf-8")
    raw = raw.replace(b"VoiceDir=@CORPUS@/voice/ja_vcv", b"VoiceDir=" + voice)
    folder = os.path.join(home, "歌 の temp")
    os.makedirs(folder, exist_ok=True)
    path = os.path.join(folder, name)
    with open(path, "wb") as f:
        f.write(raw)
    return path, raw


def read(path):
    with open(path, "rb") as f:
        return f.read()


def host_start(plugin_dir, path, env):
    """As OpenUtau: the plug-in's folder as working folder, the quoted path as the one argument."""
    args = shlex.split('"' + path + '"')
    return subprocess.Popen([os.path.join(plugin_dir, "sorvane")] + args, cwd=plugin_dir, env=env,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)


def xdotool(env, *args):
    return subprocess.run(["xdotool"] + list(args), env=env, capture_output=True, text=True, timeout=30)


def find_window(env, program):
    deadline = time.time() + 30
    while time.time() < deadline:
        found = xdotool(env, "search", "--onlyvisible", "--name", "^" + CAPTION + "$")
        if found.returncode == 0 and found.stdout.split():
            return found.stdout.split()[0]
        if program.poll() is not None:
            return None
        time.sleep(0.2)
    return None


def wait_for_box(env, dialog):
    """A second window of the program: the message box over the dialog."""
    deadline = time.time() + 15
    while time.time() < deadline:
        found = xdotool(env, "search", "--onlyvisible", "--class", "sorvane")
        if any(w != dialog for w in found.stdout.split()):
            return True
        time.sleep(0.2)
    return False


def finish(program, label):
    try:
        out, err = program.communicate(timeout=30)
    except subprocess.TimeoutExpired:
        program.kill()
        out, err = program.communicate()
        check(False, f"{label}: the program did not end")
    return program.returncode, out.decode(errors="replace"), err.decode(errors="replace")


def main():
    work = tempfile.mkdtemp(prefix="sorvane-linux-e2e-")
    server = None
    try:
        home = os.path.join(work, "ユーザー name")
        plugins = os.path.join(home, ".local", "share", "OpenUtau", "Plugins")
        os.makedirs(plugins)
        with tarfile.open(PACKAGE, "r:gz") as t:
            t.extractall(plugins)
        plugin_dir = os.path.join(plugins, "Sorvane")

        base = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        base["HOME"] = home
        base["LANG"] = "ja_JP.UTF-8"

        # The headless run with a fresh store: the factory settings.
        expected_path, original = song(home, "headless.tmp")
        env = dict(base, XDG_CONFIG_HOME=os.path.join(work, "config-headless"))
        result = subprocess.run([os.path.join(plugin_dir, "sorvane"), "--apply", expected_path], cwd=plugin_dir,
                                env=env, capture_output=True, timeout=60)
        check(result.returncode == 0, f"--apply: exit {result.returncode}: {result.stderr.decode(errors='replace')}")
        expected = read(expected_path)
        check(expected != original, "--apply rewrote the song")
        check(b"no voicebank" not in result.stdout, "--apply read the voicebank")
        print("--apply:", result.stdout.decode(errors="replace").strip())

        # The other command-line forms need no display.
        for args, wanted in ((["--version"], CAPTION), (["--list-presets"], "デフォルト"), (["--help"], "--apply")):
            result = subprocess.run([os.path.join(plugin_dir, "sorvane")] + args, cwd=plugin_dir, env=env,
                                    capture_output=True, timeout=60)
            check(result.returncode == 0 and wanted in result.stdout.decode(errors="replace"),
                  f"{' '.join(args)} without a display: exit {result.returncode}")

        # No display: the program says so and names --apply.
        path, _ = song(home, "うた 1.tmp")
        config = os.path.join(work, "config-window")
        env = dict(base, XDG_CONFIG_HOME=config)
        code, out, err = finish(host_start(plugin_dir, path, env), "no display")
        check(code == 2, f"no display: exit {code}")
        check("display" in err and "--apply" in err, f"no display: the message names the display and --apply: {err!r}")
        check(read(path) == original, "no display: the song is untouched")
        check(not os.path.exists(config), "no display: nothing stored")

        server, display = start_xvfb()
        env = dict(base, XDG_CONFIG_HOME=config, DISPLAY=display)

        # The window program missing from the plug-in folder: an error that names it.
        window_program = os.path.join(plugin_dir, "sorvane-window")
        os.rename(window_program, window_program + ".away")
        try:
            code, out, err = finish(host_start(plugin_dir, path, env), "no window program")
        finally:
            os.rename(window_program + ".away", window_program)
        check(code == 1, f"no window program: exit {code}")
        check(f'there is no "{window_program}"' in err, f"no window program: the message names the file: {err!r}")
        check(read(path) == original, "no window program: the song is untouched")
        check(not os.path.exists(config), "no window program: nothing stored")

        # A warning answered with Enter, then Escape: キャンセル.
        program = host_start(plugin_dir, path, env)
        window = find_window(env, program)
        check(window is not None, "escape: the window opened")
        print("escape: window", window, "on", display)
        if window:
            xdotool(env, "mousemove", "--window", window, "--sync", str(READ_CENTRE[0]), str(READ_CENTRE[1]))
            xdotool(env, "click", "1")
            check(wait_for_box(env, window), "読 with an unknown name: a warning box")
            xdotool(env, "key", "Return")
            time.sleep(0.3)
            xdotool(env, "key", "Escape")
        code, out, err = finish(program, "escape")
        check(code == 0, f"escape: exit {code}: {err}")
        check(read(path) == original, "escape: the song is untouched")
        store = os.path.join(config, "sorvane", "settings.ini")
        stored = read(store).decode("utf-8") if os.path.exists(store) else ""
        check("[Now]" not in stored, "escape: no \"Now\" stored")

        # OK by a mouse click on the button.
        program = host_start(plugin_dir, path, env)
        window = find_window(env, program)
        check(window is not None, "ok: the window opened")
        print("ok: window", window, "geometry", xdotool(env, "getwindowgeometry", window).stdout.split("\n")[1:3] if window else "")
        if window:
            xdotool(env, "mousemove", "--window", window, "--sync", str(OK_CENTRE[0]), str(OK_CENTRE[1]))
            xdotool(env, "click", "1")
        code, out, err = finish(program, "ok")
        check(code == 0, f"ok: exit {code}: {err}")
        check(read(path) == expected, "ok: the window wrote what --apply writes for the same song and settings")
        stored = read(store).decode("utf-8") if os.path.exists(store) else ""
        check("[Now]" in stored and "SettingName=Now" in stored, "ok: \"Now\" stored in the XDG place")
    finally:
        if server:
            server.terminate()
            server.wait()
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print(f"{len(failures)} check(s) failed")
        return 1
    print("linux window runs: all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
