#!/usr/bin/env python3
"""Validates JSON documents, one a line, against a JSON Schema with a real validator.

Usage: validate_json.py SCHEMA [FILE...]   (standard input without FILE)
Blank lines are skipped. Exit 0 when every document is valid, 1 when one is not (each problem
printed), 2 when the schema itself is not a valid schema.
"""
import json
import sys

import jsonschema


def main():
    with open(sys.argv[1], encoding="utf-8") as schema_file:
        schema = json.load(schema_file)
    validator_class = jsonschema.validators.validator_for(schema)
    try:
        validator_class.check_schema(schema)
    except jsonschema.exceptions.SchemaError as error:
        print(f"the schema is not valid: {error.message}")
        return 2
    validator = validator_class(schema)
    sources = [open(name, "rb") for name in sys.argv[2:]] or [sys.stdin.buffer]
    problems = 0
    count = 0
    for source in sources:
        for number, raw in enumerate(source, 1):
            if not raw.strip():
                continue
            count += 1
            try:
                document = json.loads(raw.decode("utf-8"))
            except (UnicodeDecodeError, json.JSONDecodeError) as error:
                print(f"line {number}: not JSON: {error}")
                problems += 1
                continue
            for error in sorted(validator.iter_errors(document), key=lambda e: list(e.path)):
                where = "/".join(str(part) for part in error.path) or "(document)"
                print(f"line {number}: {where}: {error.message}")
                problems += 1
    if count == 0:
        print("no document to validate")
        return 1
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
