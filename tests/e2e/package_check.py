#!/usr/bin/env python3
"""Checks the plug-in packages that scripts/package built: what UTAU's installer
and OpenUtau's plug-in loader read from them.

Usage: package_check.py PACKAGE...   (a -win32.zip or a -linux-x86_64.tar.gz each)
"""
import stat
import subprocess
import sys
import tarfile
import tempfile
import zipfile

failures = []


def check(condition, message):
    if not condition:
        failures.append(message)
        print("FAIL:", message)


def keys(text):
    return dict(line.split("=", 1) for line in text.splitlines() if "=" in line)


def host_text(data, name):
    """A file the hosts read in the Japanese code page with CR LF lines."""
    check(b"\n" not in data.replace(b"\r\n", b""), f"{name}: every line ends in CR LF")
    try:
        text = data.decode("cp932")
    except UnicodeDecodeError:
        check(False, f"{name}: not Shift_JIS")
        return {}
    return keys(text)


def check_plugin_txt(plugin, program):
    check(plugin.get("name") == "Sorvane", "plugin.txt: name=Sorvane")
    check(plugin.get("execute") == program, f"plugin.txt: execute={program}")
    check(plugin.get("encoding") == "utf-8", "plugin.txt: encoding=utf-8")


def check_windows(path):
    with zipfile.ZipFile(path) as z:
        names = set(z.namelist())
        for expected in ("install.txt", "Sorvane/plugin.txt", "Sorvane/sorvane.exe", "Sorvane/readme-ja.txt",
                         "Sorvane/readme-en.txt", "Sorvane/LICENSE.txt"):
            check(expected in names, f"{expected} in the package")
        install = host_text(z.read("install.txt"), "install.txt")
        check(install.get("type") == "editplugin", "install.txt: type=editplugin")
        check(install.get("folder") == "Sorvane", "install.txt: folder=Sorvane")
        check(install.get("contentsdir") == "Sorvane", "install.txt: contentsdir=Sorvane")
        check(bool(install.get("description")), "install.txt: a description")
        check_plugin_txt(host_text(z.read("Sorvane/plugin.txt"), "plugin.txt"), "sorvane.exe")
        check(z.read("Sorvane/sorvane.exe")[:2] == b"MZ", "sorvane.exe is a Windows program")
        window_dlls = [dll for dll in windows_start_imports(z.read("Sorvane/sorvane.exe"))
                       if dll in ("user32.dll", "gdi32.dll", "comctl32.dll", "uxtheme.dll", "gdiplus.dll")]
        check(not window_dlls, f"sorvane.exe loads its window DLLs when a window opens, not at the start ({window_dlls})")
        for guide in ("Sorvane/readme-ja.txt", "Sorvane/readme-en.txt"):
            data = z.read(guide)
            check(data.startswith(b"\xef\xbb\xbf"), f"{guide}: UTF-8 with a byte-order mark")
            text = data.decode("utf-8-sig", errors="replace")
            check("OpenUtau" in text, f"{guide}: says what OpenUtau does")
            for word in ("プレビュー", "全体", "--plot"):
                check(word in text, f"{guide}: describes the preview page and --plot ({word})")


def windows_start_imports(program_bytes):
    """The DLLs a Windows program has the system load before it starts."""
    with tempfile.NamedTemporaryFile() as f:
        f.write(program_bytes)
        f.flush()
        out = subprocess.run(["i686-w64-mingw32-objdump", "-p", f.name], capture_output=True, text=True,
                             check=True).stdout
    return [line.split(":", 1)[1].strip().lower() for line in out.splitlines() if "DLL Name:" in line]


def needed_libraries(program_bytes):
    with tempfile.NamedTemporaryFile() as f:
        f.write(program_bytes)
        f.flush()
        out = subprocess.run(["readelf", "-d", f.name], capture_output=True, text=True, check=True).stdout
    return [line.split("[", 1)[1].rstrip("]") for line in out.splitlines() if "(NEEDED)" in line]


def check_linux(path):
    with tarfile.open(path, "r:gz") as t:
        members = {m.name: m for m in t.getmembers()}
        for expected in ("Sorvane/plugin.txt", "Sorvane/sorvane", "Sorvane/sorvane-window", "Sorvane/readme-ja.txt",
                         "Sorvane/readme-en.txt", "Sorvane/LICENSE.txt"):
            check(expected in members, f"{expected} in the package")
        if failures:
            return
        check(all(n == "Sorvane" or n.startswith("Sorvane/") for n in members), "everything inside Sorvane/")
        check(all(m.uid == 0 and m.gid == 0 for m in members.values()), "no owner of the build machine")
        check_plugin_txt(keys(t.extractfile("Sorvane/plugin.txt").read().decode("utf-8")), "sorvane")
        needed = {}
        for name in ("sorvane", "sorvane-window"):
            program = members["Sorvane/" + name]
            check(program.mode & stat.S_IXUSR and program.mode & stat.S_IXOTH, f"{name} can be started by anyone")
            data = t.extractfile(program).read()
            check(data[:4] == b"\x7fELF" and data[4] == 2 and data[18] == 62, f"{name} is an x86-64 Linux program")
            needed[name] = needed_libraries(data)
        # The headless commands must not pay for the toolkit: only the window program loads it.
        qt = [lib for lib in needed["sorvane"] if lib.startswith("libQt")]
        check(not qt, f"sorvane needs no Qt library (it needs {qt})")
        check("libQt6Widgets.so.6" in needed["sorvane-window"],
              "sorvane-window has the Qt window (needs libQt6Widgets.so.6)")
        for guide in ("Sorvane/readme-ja.txt", "Sorvane/readme-en.txt"):
            text = t.extractfile(guide).read().decode("utf-8")
            for word in ("OpenUtau", "Plugins", "libqt6widgets6", "linux-x86_64.tar.gz"):
                check(word in text, f"{guide}: mentions {word}")


for package in sys.argv[1:]:
    if package.endswith(".zip"):
        check_windows(package)
    elif package.endswith(".tar.gz"):
        check_linux(package)
    else:
        check(False, f"{package}: neither a zip nor a tar.gz")

if failures or len(sys.argv) < 2:
    sys.exit(1)
print("package: all checks passed")
