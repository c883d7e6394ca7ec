#!/usr/bin/env python3
"""Build-time generator of the manifest tables.

Checks the configuration, capability, permission and core-plugin files,
expands the plugin manifests, resolves the capabilities and writes constant
C++ tables into the build tree. A malformed input fails the build with the
file, the field and what is wrong."""

import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from acl import APP_MANIFEST, CORE_MANIFEST, read_app_permission, read_capability, read_core_set, read_plugin, resolve, utf8_key  # noqa: E402
from checks import InputError  # noqa: E402
from config import read_config  # noqa: E402
from emit import HEADER, Interner, byte_array, literal, long_literal, number, optional_number, write_if_changed  # noqa: E402

def display_name(path, root):
    try:
        rel = os.path.relpath(path, root)
        return path if rel.startswith("..") else rel
    except ValueError:
        return path


def span_of(element, name, rows):
    """A constant span; an empty list gets no (ill-formed) zero-length array."""
    if not rows:
        return f"inline constexpr std::span<const {element}> {name} {{}};"
    body = "\n".join(rows)
    return (f"inline constexpr {element} {name.lower()}_data[] = {{\n{body}\n}};\n"
            f"inline constexpr std::span<const {element}> {name} {{ {name.lower()}_data }};")


def emit_config(config):
    w_lines = []
    for w in config["windows"]:
        w_lines.append(
            f"    {{ {literal(w['label'])}, {literal(w['url'])}, {literal(w['title'])}, "
            f"{optional_number(w['width'])}, {optional_number(w['height'])}, "
            f"{optional_number(w['min_width'])}, {optional_number(w['min_height'])} }},")
    icons = [f"    {literal(i)}," for i in config["bundle_icons"]]
    csp = "std::nullopt" if config["csp"] is None else literal(config["csp"])
    boolean = lambda value: "true" if value else "false"
    names = config["names"]
    return HEADER + f"""#include "framework/app/config_tables.hpp"

namespace orv::generated {{

{span_of("app::WindowTableRow", "WINDOWS", w_lines)}
{span_of("std::string_view", "BUNDLE_ICONS", icons)}

inline constexpr app::ConfigTables CONFIG {{
    .product_name = {literal(config['product_name'])},
    .version = {literal(config['version'])},
    .identifier = {literal(config['identifier'])},
    .with_global_scripting = {boolean(config['with_global_scripting'])},
    .windows = WINDOWS,
    .csp = {csp},
    .dev_url = {literal(config['dev_url'])},
    .frontend_dist = {literal(config['frontend_dist'])},
    .bundle_active = {boolean(config['bundle_active'])},
    .bundle_targets = {literal(config['bundle_targets'])},
    .bundle_icons = BUNDLE_ICONS,
    .data_folder = {literal(names['data_folder'])},
    .scheme = {literal(names['scheme'])},
    .bridge = {literal(names['bridge'])},
}};

}} // namespace orv::generated
"""


def registered_plugins(manifests):
    """The core plugins in the framework's registration order."""
    places = {}
    for key, m in manifests.items():
        place = m.get("registration")
        if place is None:
            continue
        if place in places:
            raise InputError(m["file"], "registration", f"{place} is also the place of plugin {places[place]}")
        places[place] = m["plugin"]
    return [places[p] for p in sorted(places)]


def emit_core_plugins(names):
    rows = [f"    {literal(n)}," for n in names]
    return HEADER + f"""#include <span>
#include <string_view>

namespace orv::generated {{

// The core plugins, in the order the framework registers them.
{span_of("std::string_view", "CORE_PLUGINS", rows)}

}} // namespace orv::generated
"""


def emit_icon(icon):
    return HEADER + f"""#include <cstdint>

namespace orv::generated {{

inline constexpr std::uint32_t WINDOW_ICON_WIDTH = {icon['width']};
inline constexpr std::uint32_t WINDOW_ICON_HEIGHT = {icon['height']};
// RGBA, rows from top to bottom.
inline constexpr std::uint8_t WINDOW_ICON_RGBA[] = {{
{byte_array(icon['rgba'])}
}};

}} // namespace orv::generated
"""


def emit_scripts(scripts):
    parts = ["    " + long_literal(s) + "," for s in scripts]
    return HEADER + f"""#include <span>
#include <string_view>

namespace orv::generated {{

// The framework's client scripts, injected at the start of every top-level
// document of the window.
{span_of("std::string_view", "GLOBAL_SCRIPTS", parts)}

}} // namespace orv::generated
"""


def emit_acl(manifests, allowed, denied):
    names = Interner("names_", "std::string_view")
    perms = Interner("permissions_", "acl::source::Permission")
    entries = Interner("entries_", "acl::source::Entry")
    name_span = lambda items: names.span(items, literal)
    sets, manifest_rows = [], []
    for i, (key, m) in enumerate(sorted(manifests.items(), key=lambda kv: utf8_key(kv[0]))):
        ordered = sorted(m["permissions"].items(), key=lambda kv: utf8_key(kv[0]))
        plist = perms.span(ordered, lambda kv: f"{{ {literal(kv[0])}, {name_span(kv[1]['allow'])}, {name_span(kv[1]['deny'])} }}")
        default = "nullptr"
        if m["default"] is not None:
            sets.append(f"inline constexpr acl::source::DefaultSet default_set_{i} {{ \"default\", \"\", {name_span(m['default'])} }};\n")
            default = f"&default_set_{i}"
        manifest_rows.append(f"    {{ {literal(key)}, {default}, {plist} }},")

    def entry(e):
        kind = "Local" if e["local"] else "Remote"
        return (f"{{ {name_span(e['windows'])}, {name_span(e['webviews'])}, "
                f"acl::source::ContextKind::{kind}, {literal(e['url'])} }}")

    def commands(table, prefix):
        if not table:
            return f"inline constexpr std::span<const acl::source::Command> {prefix} {{}};\n"
        rows = [f"    {{ {literal(n)}, {entries.span(es, entry)} }}," for n, es in table.items()]
        return f"inline constexpr acl::source::Command {prefix}[] = {{\n" + "\n".join(rows) + "\n};\n"

    allowed_text, denied_text = commands(allowed, "ALLOWED"), commands(denied, "DENIED")
    return HEADER + f"""#include "framework/acl/table_source.hpp"

namespace orv::generated {{

{''.join(names.lines)}
{''.join(perms.lines)}
{''.join(sets)}
inline constexpr acl::source::Manifest MANIFESTS[] = {{
{chr(10).join(manifest_rows)}
}};

{''.join(entries.lines)}
{allowed_text}
{denied_text}
inline constexpr acl::source::Tables ACL_TABLES {{ MANIFESTS, ALLOWED, DENIED, {'true' if APP_MANIFEST in manifests else 'false'} }};

}} // namespace orv::generated
"""


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--root", required=True)
    p.add_argument("--config", required=True)
    p.add_argument("--capability", action="append", default=[])
    p.add_argument("--permission", action="append", default=[])
    p.add_argument("--plugin", action="append", default=[])
    p.add_argument("--core-set", required=True)
    p.add_argument("--client-script", action="append", default=[])
    p.add_argument("--out", required=True)
    args = p.parse_args()
    show = lambda path: display_name(path, args.root)

    config = read_config(args.config, show(args.config))
    manifests = {}
    for path in args.plugin:
        key, manifest = read_plugin(path, show(path))
        if key in manifests:
            raise InputError(show(path), "plugin", f"\"{key}\" is defined twice")
        manifests[key] = manifest
    manifests[CORE_MANIFEST] = read_core_set(args.core_set, show(args.core_set), set(manifests))
    app_permissions = {}
    for path in args.permission:
        ident, record = read_app_permission(path, show(path))
        if ident in app_permissions:
            raise InputError(show(path), "identifier", f"\"{ident}\" is defined by two permission files")
        app_permissions[ident] = record
    if app_permissions:
        manifests[APP_MANIFEST] = {"default": None, "permissions": app_permissions}
    capabilities = [read_capability(path, show(path)) for path in args.capability]
    seen = set()
    for cap in capabilities:
        if cap["identifier"] in seen:
            raise InputError(cap["file"], "identifier", f"\"{cap['identifier']}\" is used by two capabilities")
        seen.add(cap["identifier"])
    allowed, denied = resolve(manifests, capabilities)

    scripts = []
    for path in args.client_script:
        with open(path, "rb") as f:
            data = f.read()
        try:
            data.decode("utf-8")
        except UnicodeDecodeError as e:
            raise InputError(show(path), "(file)", f"is not UTF-8 (byte {e.start})")
        scripts.append(data)
    if not config["with_global_scripting"]:
        scripts = []

    os.makedirs(args.out, exist_ok=True)
    write_if_changed(os.path.join(args.out, "app_config.hpp"), emit_config(config))
    write_if_changed(os.path.join(args.out, "window_icon.hpp"), emit_icon(config["icon_pixels"]))
    write_if_changed(os.path.join(args.out, "client_scripts.hpp"), emit_scripts(scripts))
    write_if_changed(os.path.join(args.out, "acl_tables.hpp"), emit_acl(manifests, allowed, denied))
    write_if_changed(os.path.join(args.out, "core_plugins.hpp"), emit_core_plugins(registered_plugins(manifests)))


if __name__ == "__main__":
    try:
        main()
    except InputError as e:
        print(f"error: {e}", file=sys.stderr)
        sys.exit(1)
