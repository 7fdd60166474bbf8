"""Reads an exported CSV with Python's csv module, as a spreadsheet user would.

Usage: csv_columns.py FILE DELIMITER DECIMAL HEADER...
Every row must split into the expected header cells plus the empty cell after the final
separator, and every value cell must be a number with the given decimal mark. Prints the
number of data rows; exits non-zero with a message on the first mismatch.
"""
import csv
import sys


def main():
    path, delimiter, decimal = sys.argv[1], sys.argv[2], sys.argv[3]
    header = sys.argv[4:]
    with open(path, newline="") as f:
        rows = list(csv.reader(f, delimiter=delimiter))
    if rows[0] != header + [""]:
        sys.exit("header %r is not %r" % (rows[0], header + [""]))
    for n, row in enumerate(rows[1:], start=2):
        if len(row) != len(header) + 1 or row[-1] != "":
            sys.exit("line %d has %d cells: %r" % (n, len(row), row))
        for cell in row[1:-1]:
            if decimal == "," and "." in cell:
                sys.exit("line %d: a dot in %r" % (n, cell))
            float(cell.replace(",", "."))
    print(len(rows) - 1)


main()
