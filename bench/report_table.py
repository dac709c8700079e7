"""The report table of a bench script: printed aligned, and written to report.tsv (without
its heading) so that the script can look for a FAIL."""


def write_report(results, rows):
    widths = [max(len(row[i]) for row in rows) for i in range(len(rows[0]))]
    with open(f"{results}/report.tsv", "w") as out:
        for n, row in enumerate(rows):
            print("  ".join(c.ljust(w) for c, w in zip(row, widths)).rstrip())
            if n == 0:
                print("  ".join("-" * w for w in widths))
            else:
                out.write("\t".join(row) + "\n")
