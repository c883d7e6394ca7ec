"""Access-control manifests and the capability resolution.

The core-plugin manifests are expanded from their command lists (an allow-
and a deny- permission per command); the capabilities are resolved into the
allowed and denied tables: one entry per grant of a command and origin."""

import os

from checks import COMMAND_NAME, PERMISSION_NAME, Fields, InputError, load_json

APP_MANIFEST = "__app-acl__"
CORE_MANIFEST = "core"


def utf8_key(text):
    return text.encode("utf-8")


def read_plugin(path, display):
    f = Fields(display, "", load_json(path, display))
    name = f.string("plugin", pattern=r"[a-z][a-z0-9-]*", what="a plugin name")
    stem = os.path.splitext(os.path.basename(path))[0]
    if name != stem:
        f.fail("plugin", f"\"{name}\" does not match the file name \"{stem}\"")
    # The plugin's place in the order the framework registers its plugins;
    # a manifest without it has no plugin (the framework has no tray).
    registration = f.positive_integer("registration", required=False)
    commands = f.string_list("commands", pattern=COMMAND_NAME, what="a command name (lower-case words joined by _)")
    members = f.string_list("default", pattern=PERMISSION_NAME, what="a permission identifier")
    f.done()
    permissions = {}
    for command in commands:
        suffix = command.replace("_", "-")
        permissions["allow-" + suffix] = {"allow": [command], "deny": []}
        permissions["deny-" + suffix] = {"allow": [], "deny": [command]}
    for i, member in enumerate(members):
        if member not in permissions:
            f.fail(f"default[{i}]", f"\"{member}\" names no permission of plugin {name}")
    return "core:" + name, {"default": members, "permissions": permissions, "plugin": name,
                            "registration": registration, "file": display}


def read_core_set(path, display, plugin_keys):
    f = Fields(display, "", load_json(path, display))
    members = f.string_list("default", pattern=r"[a-z][a-z0-9-]*:[a-z0-9-]+:default", what="a plugin default-set reference")
    f.done()
    for i, member in enumerate(members):
        key = member.rsplit(":", 1)[0]
        if key not in plugin_keys:
            f.fail(f"default[{i}]", f"\"{member}\" names no core plugin")
    return {"default": members, "permissions": {}}


def read_app_permission(path, display):
    f = Fields(display, "", load_json(path, display))
    ident = f.string("identifier", pattern=PERMISSION_NAME, what="a permission identifier")
    commands = f.object("commands")
    allow = commands.string_list("allow", required=False, pattern=COMMAND_NAME, what="a command name") or []
    deny = commands.string_list("deny", required=False, pattern=COMMAND_NAME, what="a command name") or []
    commands.done()
    f.done()
    return ident, {"allow": allow, "deny": deny}


def read_capability(path, display):
    f = Fields(display, "", load_json(path, display))
    cap = {
        "file": display,
        "identifier": f.string("identifier", pattern=r"[A-Za-z0-9_-]+", what="a capability identifier"),
        "windows": f.string_list("windows", required=False) or [],
        "webviews": f.string_list("webviews", required=False) or [],
        "local": f.boolean("local", required=False),
        "permissions": f.string_list("permissions", unique=True),
    }
    f.string("description", required=False)
    if cap["local"] is None:
        cap["local"] = True
    remote = f.object("remote", required=False)
    cap["remote"] = []
    if remote is not None:
        cap["remote"] = remote.string_list("urls", pattern=r"[a-z][a-z0-9+.-]*://\S+", what="a URL pattern")
        remote.done()
    f.done()
    for i, label in enumerate(cap["windows"] + cap["webviews"]):
        if not label:
            f.fail("windows" if i < len(cap["windows"]) else "webviews", "holds an empty label")
    if not cap["windows"] and not cap["webviews"]:
        f.fail("windows", "the capability names no window and no webview")
    if not cap["local"] and not cap["remote"]:
        f.fail("local", "the capability grants no origin")
    return cap


def command_name(manifest_key, command):
    if manifest_key == APP_MANIFEST:
        return command
    plugin = manifest_key[len("core:"):] if manifest_key.startswith("core:") else manifest_key
    return f"plugin:{plugin}|{command}"


class Resolver:
    def __init__(self, manifests):
        self.manifests = manifests

    def expand(self, reference, context_key, file, field, trail=()):
        """The permission records that a reference reaches, in member order."""
        if ":" in reference:
            key, ident = reference.rsplit(":", 1)
        else:
            key, ident = context_key, reference
        manifest = self.manifests.get(key)
        if manifest is None:
            raise InputError(file, field, f"\"{reference}\" names no manifest \"{key}\"")
        if (key, ident) in trail:
            raise InputError(file, field, f"\"{reference}\" is part of a cycle of permission sets")
        if ident in manifest["permissions"]:
            return [(key, manifest["permissions"][ident])]
        if ident == "default" and manifest["default"] is not None:
            records = []
            for member in manifest["default"]:
                records += self.expand(member, key, file, field, trail + ((key, ident),))
            return records
        raise InputError(file, field, f"\"{reference}\" names no permission of manifest \"{key}\"")


def resolve(manifests, capabilities):
    resolver = Resolver(manifests)
    allowed, denied = {}, {}
    for cap in capabilities:
        contexts = ([{"local": True, "url": ""}] if cap["local"] else []) + \
                   [{"local": False, "url": u} for u in cap["remote"]]
        entries = [{"windows": cap["windows"], "webviews": cap["webviews"], **c} for c in contexts]
        for i, ref in enumerate(cap["permissions"]):
            for key, record in resolver.expand(ref, APP_MANIFEST, cap["file"], f"permissions[{i}]"):
                for command in record["allow"]:
                    allowed.setdefault(command_name(key, command), []).extend(entries)
                for command in record["deny"]:
                    denied.setdefault(command_name(key, command), []).extend(entries)
    order = lambda table: dict(sorted(table.items(), key=lambda kv: utf8_key(kv[0])))
    return order(allowed), order(denied)
