"""The application configuration (orvinel.conf.json)."""

import os
import re

from checks import Fields, InputError, load_json
from icon import decode_ico

SEMVER = (r"(0|[1-9][0-9]*)\.(0|[1-9][0-9]*)\.(0|[1-9][0-9]*)"
          r"(-[0-9A-Za-z-]+(\.[0-9A-Za-z-]+)*)?(\+[0-9A-Za-z-]+(\.[0-9A-Za-z-]+)*)?")
IDENTIFIER = r"[A-Za-z0-9-]+(\.[A-Za-z0-9-]+)+"
DIRECTIVE = r"[a-z]+(-[a-z]+)*"
SOURCE = r"[^\s;,]+"


def _window(fields):
    window = {
        "label": fields.string("label", pattern=r"[A-Za-z0-9_/:-]+", what="a window label"),
        "url": fields.string("url", required=False) or "index.html",
        "title": fields.string("title", required=False) or "",
        "width": fields.positive_number("width", required=False),
        "height": fields.positive_number("height", required=False),
        "min_width": fields.positive_number("minWidth", required=False),
        "min_height": fields.positive_number("minHeight", required=False),
    }
    fields.done()
    return window


def _csp(fields):
    directives = []
    for name in list(fields.value):
        if not re.fullmatch(DIRECTIVE, name):
            fields.fail(name, "is not a directive name")
        sources = fields.string_list(name, pattern=SOURCE, what="a single source expression")
        if not sources:
            fields.fail(name, "has no sources")
        directives.append(name + " " + " ".join(sources))
    if not directives:
        raise InputError(fields.file, fields.where, "holds no directive")
    return "; ".join(directives)


def read_config(path, display):
    top = Fields(display, "", load_json(path, display))
    config = {
        "product_name": top.string("productName", pattern=r"[^\x00-\x1f]+", what="a product name"),
        "version": top.string("version", pattern=SEMVER, what="a semantic version"),
        "identifier": top.string("identifier", pattern=IDENTIFIER, what="a reverse-domain identifier"),
    }

    build = top.object("build")
    config["dev_url"] = build.string("devUrl", pattern=r"https?://\S+", what="an http or https URL")
    config["frontend_dist"] = build.string("frontendDist")
    build.done()

    app = top.object("app")
    config["with_global_scripting"] = bool(app.boolean("withGlobalScripting", required=False))
    windows = [_window(w) for w in app.object_list("windows")]
    labels = set()
    for i, w in enumerate(windows):
        if w["label"] in labels:
            app.fail(f"windows[{i}].label", f"\"{w['label']}\" is used by two windows")
        labels.add(w["label"])
    config["windows"] = windows
    security = app.object("security")
    csp = security.object("csp", required=False)
    config["csp"] = _csp(csp) if csp is not None else None
    security.done()
    app.done()

    bundle = top.object("bundle")
    config["bundle_active"] = bundle.boolean("active")
    config["bundle_targets"] = bundle.string("targets", pattern="all", what="\"all\"")
    config["bundle_icons"] = bundle.string_list("icon")
    base = os.path.dirname(os.path.abspath(path))
    config["icon_pixels"] = None
    for i, rel in enumerate(config["bundle_icons"]):
        if rel.lower().endswith(".ico"):
            pixels = decode_ico(os.path.join(base, rel), rel, bundle.path(f"icon[{i}]"), display)
            config["icon_pixels"] = config["icon_pixels"] or pixels
    if config["icon_pixels"] is None:
        bundle.fail("icon", "names no .ico file for the default window icon")
    bundle.done()

    # The names the framework gives to what it makes for the application: the
    # webview's data folder, the scheme of the own origin, the bridge's
    # extension and script world.
    names = top.object("names")
    config["names"] = {
        "data_folder": names.string("dataFolder", pattern=r"[A-Za-z0-9_-][A-Za-z0-9._-]*", what="a folder name"),
        "scheme": names.string("scheme", pattern=r"[a-z][a-z0-9+.-]*", what="a URL scheme"),
        "bridge": names.string("bridge", pattern=r"[a-z][a-z0-9-]*", what="a lower-case name"),
    }
    names.done()

    plugins = top.object("plugins")
    if plugins.value:
        plugins.fail(next(iter(plugins.value)), "no plugin takes settings")
    top.done()
    return config
