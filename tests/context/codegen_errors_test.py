#!/usr/bin/env python3
"""The table generators refuse malformed inputs, naming the file, the field
and what is wrong. Each case breaks one copy of the real inputs."""

import json
import os
import shutil
import subprocess
import sys
import tempfile

ROOT, EMBED = sys.argv[1], sys.argv[2]
PLUGINS = sorted(os.path.splitext(name)[0] for name in os.listdir(os.path.join(ROOT, "framework/plugins"))
                 if name.endswith(".json") and name != "core.json")
INPUTS = ["orvinel.conf.json", "icons/icon.ico", "capabilities/main.json", "permissions/shop-db.json",
          "framework/plugins/core.json", "framework/client/shell.js", "dist/index.html"] + \
         [f"framework/plugins/{p}.json" for p in PLUGINS]


def copy_inputs(tree):
    for rel in INPUTS:
        os.makedirs(os.path.dirname(os.path.join(tree, rel)) or tree, exist_ok=True)
        shutil.copy(os.path.join(ROOT, rel), os.path.join(tree, rel))


def generate(tree):
    args = [sys.executable, os.path.join(ROOT, "tools/codegen/gen_manifest.py"), "--root", tree,
            "--config", f"{tree}/orvinel.conf.json", "--capability", f"{tree}/capabilities/main.json",
            "--permission", f"{tree}/permissions/shop-db.json", "--core-set", f"{tree}/framework/plugins/core.json",
            "--client-script", f"{tree}/framework/client/shell.js", "--out", f"{tree}/out"]
    for p in PLUGINS:
        args += ["--plugin", f"{tree}/framework/plugins/{p}.json"]
    first = subprocess.run(args, capture_output=True, text=True)
    if first.returncode != 0:
        return first
    return subprocess.run([EMBED, f"{tree}/dist", "dist", f"{tree}/out/embedded_assets.hpp"], capture_output=True, text=True)


def edit_json(rel, change):
    def apply(tree):
        path = os.path.join(tree, rel)
        with open(path) as f:
            data = json.load(f)
        change(data)
        with open(path, "w") as f:
            json.dump(data, f)
    return apply


def write(rel, text):
    def apply(tree):
        with open(os.path.join(tree, rel), "wb") as f:
            f.write(text if isinstance(text, bytes) else text.encode())
    return apply


def window(data):
    return data["app"]["windows"][0]


CASES = [
    ("width not a number", edit_json("orvinel.conf.json", lambda d: window(d).update(width="wide")),
     "orvinel.conf.json: field 'app.windows[0].width': expected a number"),
    ("negative size", edit_json("orvinel.conf.json", lambda d: window(d).update(minHeight=-1)),
     "orvinel.conf.json: field 'app.windows[0].minHeight': -1 is not a positive size"),
    ("identifier missing", edit_json("orvinel.conf.json", lambda d: d.pop("identifier")),
     "orvinel.conf.json: field 'identifier': is missing"),
    ("misspelt window option", edit_json("orvinel.conf.json", lambda d: window(d).update(widht=3)),
     "orvinel.conf.json: field 'app.windows[0].widht': is not a known field"),
    ("version not semantic", edit_json("orvinel.conf.json", lambda d: d.update(version="0.1")),
     "orvinel.conf.json: field 'version': \"0.1\" is not a semantic version"),
    ("two windows one label", edit_json("orvinel.conf.json", lambda d: d["app"]["windows"].append(dict(window(d)))),
     "orvinel.conf.json: field 'app.windows[1].label': \"main\" is used by two windows"),
    ("policy source with a semicolon",
     edit_json("orvinel.conf.json", lambda d: d["app"]["security"]["csp"].update({"img-src": ["'self';x"]})),
     "orvinel.conf.json: field 'app.security.csp.img-src[0]': \"'self';x\" is not a single source expression"),
    ("dev URL not http", edit_json("orvinel.conf.json", lambda d: d["build"].update(devUrl="ftp://x")),
     "orvinel.conf.json: field 'build.devUrl'"),
    ("not JSON", write("orvinel.conf.json", "{\"productName\": \"Orvinel\",}"),
     "orvinel.conf.json: field '(file)': is not valid JSON"),
    ("duplicate key", write("orvinel.conf.json", "{\"version\": \"0.1.0\", \"version\": \"0.2.0\"}"),
     "orvinel.conf.json: field 'version': appears twice"),
    ("plugin settings", edit_json("orvinel.conf.json", lambda d: d["plugins"].update(fs={})),
     "orvinel.conf.json: field 'plugins.fs': no plugin takes settings"),
    ("icon truncated", write("icons/icon.ico", b"\0\0\1\0\1\0"),
     "orvinel.conf.json: field 'bundle.icon[0]': icons/icon.ico has a truncated directory"),
    ("unknown manifest", edit_json("capabilities/main.json", lambda d: d["permissions"].append("core:fs:default")),
     "capabilities/main.json: field 'permissions[3]': \"core:fs:default\" names no manifest \"core:fs\""),
    ("unknown permission", edit_json("capabilities/main.json", lambda d: d["permissions"].__setitem__(0, "shop-dbx")),
     "capabilities/main.json: field 'permissions[0]': \"shop-dbx\" names no permission of manifest \"__app-acl__\""),
    ("no origin", edit_json("capabilities/main.json", lambda d: (d.update(local=False), d.pop("remote"))),
     "capabilities/main.json: field 'local': the capability grants no origin"),
    ("command with capital", edit_json("permissions/shop-db.json", lambda d: d["commands"]["allow"].append("Load")),
     "permissions/shop-db.json: field 'commands.allow[5]': \"Load\" is not a command name"),
    ("default set member unknown", edit_json("framework/plugins/app.json", lambda d: d["default"].append("allow-quit")),
     "framework/plugins/app.json: field 'default[8]': \"allow-quit\" names no permission of plugin app"),
    ("command listed twice", edit_json("framework/plugins/event.json", lambda d: d["commands"].append("emit")),
     "framework/plugins/event.json: field 'commands[4]': \"emit\" is listed twice"),
    ("plugin name mismatch", edit_json("framework/plugins/tray.json", lambda d: d.update(plugin="tray2")),
     "framework/plugins/tray.json: field 'plugin': \"tray2\" does not match the file name \"tray\""),
    ("two plugins one place", edit_json("framework/plugins/window.json", lambda d: d.update(registration=1)),
     "framework/plugins/window.json: field 'registration': 1 is also the place of plugin path"),
    ("place not a number", edit_json("framework/plugins/menu.json", lambda d: d.update(registration="8")),
     "framework/plugins/menu.json: field 'registration': expected a whole number"),
    ("core set names no plugin", edit_json("framework/plugins/core.json", lambda d: d["default"].append("core:fs:default")),
     "framework/plugins/core.json: field 'default[9]': \"core:fs:default\" names no core plugin"),
    ("script not closed", write("dist/index.html", "<!DOCTYPE html><p>x</p><script>location.replace('/')"),
     "dist/index.html: field 'element <script> at byte 23': has no </script> end tag"),
]


def main():
    failures = 0
    with tempfile.TemporaryDirectory() as tree:
        copy_inputs(tree)
        good = generate(tree)
        if good.returncode != 0:
            print(f"the unchanged inputs fail: {good.stderr}")
            return 1
    for name, apply, expected in CASES:
        with tempfile.TemporaryDirectory() as tree:
            copy_inputs(tree)
            apply(tree)
            result = generate(tree)
            if result.returncode == 0:
                print(f"FAIL {name}: accepted")
                failures += 1
            elif expected not in result.stderr:
                print(f"FAIL {name}: expected {expected!r}\n  got {result.stderr.strip()!r}")
                failures += 1
            else:
                print(f"ok   {name}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
