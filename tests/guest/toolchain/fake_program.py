"""A stand-in for vornhaven in the comparer's own tests: fixed output and status 3."""
import sys

print("one")
print("two")
sys.stderr.write("warn: first\nwarn: second\nwarn: third\n")
sys.exit(3)
