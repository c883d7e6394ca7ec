"""Reading and checking the maintainer-edited JSON files.

Every failure names the file, the field and what is wrong, and ends the
build: nothing half-checked reaches the generated tables."""

import json
import re


class InputError(Exception):
    def __init__(self, file, field, problem):
        super().__init__(f"{file}: field '{field}': {problem}")


def _no_duplicate_keys(file):
    def hook(pairs):
        seen = {}
        for key, value in pairs:
            if key in seen:
                raise InputError(file, key, "appears twice in the same object")
            seen[key] = value
        return seen
    return hook


def load_json(path, display):
    try:
        with open(path, "rb") as f:
            raw = f.read()
    except OSError as e:
        raise InputError(display, "(file)", f"cannot be read: {e.strerror}")
    try:
        text = raw.decode("utf-8")
    except UnicodeDecodeError as e:
        raise InputError(display, "(file)", f"is not UTF-8 (byte {e.start})")
    try:
        return json.loads(text, object_pairs_hook=_no_duplicate_keys(display))
    except json.JSONDecodeError as e:
        raise InputError(display, "(file)", f"is not valid JSON: {e.msg} at line {e.lineno} column {e.colno}")


def _type_name(value):
    return {bool: "a boolean", int: "a number", float: "a number", str: "a string",
            list: "a list", dict: "an object", type(None): "null"}[type(value)]


class Fields:
    """One JSON object under check; `where` is its path in the file."""

    def __init__(self, file, where, value):
        self.file = file
        self.where = where
        if not isinstance(value, dict):
            raise InputError(file, where or "(top level)", f"expected an object, got {_type_name(value)}")
        self.value = value
        self.used = set()

    def path(self, key):
        return f"{self.where}.{key}" if self.where else key

    def fail(self, key, problem):
        raise InputError(self.file, self.path(key), problem)

    def _get(self, key, required):
        self.used.add(key)
        if key not in self.value:
            if required:
                self.fail(key, "is missing")
            return None
        return self.value[key]

    def string(self, key, required=True, pattern=None, what=None):
        v = self._get(key, required)
        if v is None and not required:
            return None
        if not isinstance(v, str):
            self.fail(key, f"expected a string, got {_type_name(v)}")
        if pattern is not None and not re.fullmatch(pattern, v):
            self.fail(key, f"{json.dumps(v)} is not {what}")
        return v

    def boolean(self, key, required=True):
        v = self._get(key, required)
        if v is None and not required:
            return None
        if not isinstance(v, bool):
            self.fail(key, f"expected a boolean, got {_type_name(v)}")
        return v

    def positive_number(self, key, required=True):
        v = self._get(key, required)
        if v is None and not required:
            return None
        if isinstance(v, bool) or not isinstance(v, (int, float)):
            self.fail(key, f"expected a number, got {_type_name(v)}")
        if not v > 0 or v > 1e7:
            self.fail(key, f"{v} is not a positive size")
        return float(v)

    def positive_integer(self, key, required=True):
        v = self._get(key, required)
        if v is None and not required:
            return None
        if isinstance(v, bool) or not isinstance(v, int):
            self.fail(key, f"expected a whole number, got {_type_name(v)}")
        if v < 1:
            self.fail(key, f"{v} is not a positive number")
        return v

    def string_list(self, key, required=True, pattern=None, what=None, unique=True):
        v = self._get(key, required)
        if v is None and not required:
            return None
        if not isinstance(v, list):
            self.fail(key, f"expected a list, got {_type_name(v)}")
        seen = set()
        for i, item in enumerate(v):
            field = f"{key}[{i}]"
            if not isinstance(item, str):
                self.fail(field, f"expected a string, got {_type_name(item)}")
            if pattern is not None and not re.fullmatch(pattern, item):
                self.fail(field, f"{json.dumps(item)} is not {what}")
            if unique and item in seen:
                self.fail(field, f"{json.dumps(item)} is listed twice")
            seen.add(item)
        return list(v)

    def object(self, key, required=True):
        v = self._get(key, required)
        if v is None and not required:
            return None
        return Fields(self.file, self.path(key), v)

    def object_list(self, key, required=True):
        v = self._get(key, required)
        if v is None and not required:
            return None
        if not isinstance(v, list):
            self.fail(key, f"expected a list, got {_type_name(v)}")
        return [Fields(self.file, f"{self.path(key)}[{i}]", item) for i, item in enumerate(v)]

    def done(self):
        """Refuses fields that nothing reads: a misspelt option must not be ignored."""
        for key in self.value:
            if key not in self.used:
                self.fail(key, "is not a known field")


COMMAND_NAME = r"[a-z][a-z0-9]*(_[a-z0-9]+)*"
PERMISSION_NAME = r"[a-z][a-z0-9]*(-[a-z0-9]+)*"
