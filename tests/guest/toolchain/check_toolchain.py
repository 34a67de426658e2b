#!/usr/bin/env python3
"""Checks the guest linker's output with llvm-objdump: load commands, binds, stubs, pointers and
branch targets of the apps built in this folder, and the linker's refusals.

    check_toolchain.py OBJDUMP CC LINKER SDK BUILD_DIR CHECK...

Each CHECK names one group below; every group prints what failed and the run exits non-zero.
"""

import os
import re
import struct
import subprocess
import sys
import tempfile

OBJDUMP, CC, LINKER, SDK, BUILD = sys.argv[1:6]
failures = []


def check(cond, what):
    if not cond:
        failures.append(what)
    return cond


def objdump(path, *opts):
    return subprocess.run([OBJDUMP, "--macho", *opts, path], check=True, stdout=subprocess.PIPE,
                          universal_newlines=True).stdout


def exe(app):
    return os.path.join(BUILD, app + ".app", app)


class Image:
    """What llvm-objdump tells about one linked executable."""

    def __init__(self, path):
        self.path = path
        self.headers = objdump(path, "--private-headers")
        self.symbols = {}
        for line in objdump(path, "--syms").splitlines():
            m = re.match(r"([0-9a-f]{8}) (.{7}) (\S+)\s+(\S+)$", line)
            if m and "*UND*" not in line:
                self.symbols[m.group(4)] = int(m.group(1), 16)
        self.sections = {}
        for m in re.finditer(r"sectname (\S+)\s+segname (\S+)\s+addr 0x([0-9a-f]+)\s+size 0x([0-9a-f]+)",
                             self.headers):
            self.sections[(m.group(2), m.group(1)[:16])] = (int(m.group(3), 16), int(m.group(4), 16))
        # Drop the raw instruction bytes that --macho prints in spite of --no-show-raw-insn.
        self.disasm = re.sub(r"^(\s*[0-9a-f]+:)\t(?:[0-9a-f]{2} ?)+\t", r"\1\t",
                             objdump(path, "-d", "--no-show-raw-insn"), flags=re.M)
        self.raw = open(path, "rb").read()

    def table(self, opt):
        """Rows of --bind or --lazy-bind: (section, address, dylib, symbol)."""
        rows = []
        for line in objdump(self.path, opt).splitlines():
            f = [x for x in line.split() if x != "(weak_import)"]
            if len(f) >= 5 and f[0] == "__DATA" and re.match(r"0x[0-9A-Fa-f]+$", f[2]):
                rows.append((f[1], int(f[2], 16), f[-2], f[-1]))
        return rows

    def word(self, addr):
        off = addr - 0x1000   # file offsets follow addresses from the start of __TEXT
        return struct.unpack_from("<I", self.raw, off)[0]

    def section_words(self, seg, sect):
        addr, size = self.sections[(seg, sect)]
        return [self.word(addr + i) for i in range(0, size, 4)]

    def in_section(self, addr):
        return any(a <= addr < a + s for a, s in self.sections.values())

    def function(self, name):
        m = re.search(r"^%s:\n((?:\s+[0-9a-f]+:.*\n)+)" % re.escape(name), self.disasm, re.M)
        return m.group(1) if m else ""

    def branch_dest(self, text, mnemonic):
        """The destination of the first branch with this mnemonic, by address or symbol name."""
        m = re.search(r"^\s*[0-9a-f]+:\s+%s\s+(\S+)" % re.escape(mnemonic), text, re.M)
        if not m:
            return None
        d = m.group(1)
        return int(d, 16) if d.startswith("0x") else self.symbols.get(d)

    def load_commands(self):
        return re.findall(r"^\s+cmd (\S+)", self.headers, re.M)


def pc_relative_targets(text, thumb=True):
    """Addresses that movw/movt/add-pc triples compute."""
    lines = [l.split(":", 1) for l in text.splitlines() if re.match(r"\s+[0-9a-f]+:", l)]
    out = []
    lo = {}
    hi = {}
    for addr_s, ins in lines:
        addr = int(addr_s.strip(), 16)
        m = re.match(r"\s*movw\s+(\w+), #(0x[0-9a-f]+|\d+)", ins)
        if m:
            lo[m.group(1)] = int(m.group(2), 0)
        m = re.match(r"\s*movt\s+(\w+), #(0x[0-9a-f]+|\d+)", ins)
        if m:
            hi[m.group(1)] = int(m.group(2), 0)
        m = re.match(r"\s*add\s+(\w+), pc(?:, (\w+))?$", ins.strip())
        if m and m.group(1) in lo:
            r = m.group(1)
            v = (hi.get(r, 0) << 16) | lo.pop(r)
            hi.pop(r, None)
            pc = addr + (4 if m.group(2) is None else 8)
            out.append((addr, (pc + v) & 0xFFFFFFFF))
    return out


def stub_calls(text):
    return re.findall(r"symbol stub for: (\S+)", text)


# ---------------------------------------------------------------------------

def check_c():
    img = Image(exe("ToolC"))
    cmds = img.load_commands()
    check(cmds[:4] == ["LC_SEGMENT"] * 4, "C: four segments first: %s" % cmds)
    for c in ("LC_DYLD_INFO_ONLY", "LC_SYMTAB", "LC_DYSYMTAB", "LC_LOAD_DYLINKER", "LC_UUID",
              "LC_VERSION_MIN_IPHONEOS", "LC_MAIN", "LC_LOAD_DYLIB"):
        check(c in cmds, "C: load command %s missing" % c)
    check(cmds.count("LC_LOAD_DYLIB") == 1, "C: only libSystem is linked: %s" % cmds)
    check(re.search(r"segname __PAGEZERO\s+vmaddr 0x00000000\s+vmsize 0x00001000", img.headers),
          "C: __PAGEZERO of 0x1000 bytes")
    check(re.search(r"segname __TEXT\s+vmaddr 0x00001000", img.headers), "C: __TEXT at 0x1000")
    m = re.search(r"entryoff (\d+)", img.headers)
    check(m and int(m.group(1)) == (img.symbols["_main"] - 0x1000) | 1,
          "C: LC_MAIN entry is _main with the Thumb bit")
    lazy = img.table("--lazy-bind")
    check(sorted(r[3] for r in lazy) == ["_free", "_malloc", "_printf"],
          "C: lazy binds %s" % [r[3] for r in lazy])
    check(all(r[2] == "libSystem" and r[0] == "__la_symbol_ptr" for r in lazy),
          "C: lazy binds go to libSystem's lazy pointers")
    binds = img.table("--bind")
    check(sorted(r[3] for r in binds) == ["_usleep", "dyld_stub_binder"], "C: binds %s" % binds)
    # Each call site names the stub of the function the source calls.
    calls = stub_calls(img.function("_main"))
    check(calls.count("_malloc") == 1 and calls.count("_free") == 1 and "_printf" in calls,
          "C: calls from main reach the stubs: %s" % calls)
    # Stubs load their own lazy pointer, and each lazy pointer starts at the stub helper.
    stub_addr, _ = img.sections[("__TEXT", "__picsymbolstub4")]
    la_addr, la_size = img.sections[("__DATA", "__la_symbol_ptr")]
    helper_addr, helper_size = img.sections[("__TEXT", "__stub_helper")]
    for i in range(la_size // 4):
        s = stub_addr + 16 * i
        check(s + 12 + img.word(s + 12) == la_addr + 4 * i, "C: stub %d loads its lazy pointer" % i)
        check(helper_addr <= img.word(la_addr + 4 * i) < helper_addr + helper_size,
              "C: lazy pointer %d starts in the stub helper" % i)
    # Function pointers in data carry the Thumb bit, static function or not.
    ops = img.symbols["_ops"]
    check(img.word(ops) == img.symbols["_square"] | 1 and img.word(ops + 4) == img.symbols["_twice"] | 1,
          "C: ops[] holds square|1 and twice|1: %x %x" % (img.word(ops), img.word(ops + 4)))
    names = img.symbols["_names"]
    for i, text in enumerate((b"square", b"twice")):
        p = img.word(names + 4 * i) - 0x1000
        check(img.raw[p:p + len(text) + 1] == text + b"\0", "C: names[%d] points at its string" % i)
    # Thumb code calls the ARM function bump with BLX; the tail call to printf goes through a veneer.
    check(re.search(r"blx\s+_bump", img.function("_main")), "C: BLX from Thumb to ARM _bump")
    say = img.function("_say")
    veneer = img.function("_printf$stub$thumb_to_arm_veneer")
    check(img.branch_dest(say, "b.w") == img.symbols.get("_printf$stub$thumb_to_arm_veneer"),
          "C: the tail call to printf reaches its veneer")
    v = img.symbols.get("_printf$stub$thumb_to_arm_veneer", 0)
    b = img.word(v + 4)
    check(b >> 24 == 0xEA and v + 12 + ((b & 0xFFFFFF) << 2) == stub_addr + 16 * 2,
          "C: the veneer branches in ARM state to printf's stub: %s" % veneer)
    # Every pc-relative address materialisation lands inside the image.
    targets = pc_relative_targets(img.disasm)
    check(len(targets) >= 8, "C: movw/movt pairs found: %d" % len(targets))
    for at, t in targets:
        check(img.in_section(t), "C: movw/movt at 0x%x computes 0x%x outside every section" % (at, t))
    # The switch table: pick's pair points at a table of 5, 7, 11, ...
    pick = [t for at, t in pc_relative_targets(img.function("_pick"))]
    check(pick and [img.word(pick[0] + 4 * i) for i in range(6)] == [5, 7, 11, 13, 17, 19],
          "C: pick's table holds the case values")
    # counter is reached through a non-lazy pointer that holds its address and is rebased.
    nl = img.section_words("__DATA", "__nl_symbol_ptr")
    check(img.symbols["_counter"] in nl, "C: a non-lazy pointer holds &counter")
    weak = [l for l in objdump(img.path, "--bind").splitlines() if "_usleep" in l]
    check(len(weak) == 1 and "__data" in weak[0] and "weak" in weak[0],
          "C: the weak import of usleep is bound in place with the weak flag: %s" % weak)
    check(re.search(r"_usleep", objdump(img.path, "--syms")), "C: usleep in the symbol table")
    rebase = objdump(img.path, "--rebase")
    check("__nl_symbol_ptr" in rebase and "__la_symbol_ptr" in rebase and "__data" in rebase,
          "C: rebases cover the pointers")


def check_nopic():
    """Code built without position independence holds absolute addresses in movw/movt pairs."""
    img = Image(exe("ToolNoPic"))
    check("PIE" not in img.headers.split("Load command")[0], "nopic: an image that cannot slide")
    pairs, lo = [], {}
    for line in img.function("_pick_op").splitlines():
        m = re.match(r"\s*[0-9a-f]+:\t(movw|movt)\t(\w+), #(0x[0-9a-f]+|\d+)", line)
        if m and m.group(1) == "movw":
            lo[m.group(2)] = int(m.group(3), 0)
        elif m and m.group(2) in lo:
            pairs.append((int(m.group(3), 0) << 16) | lo.pop(m.group(2)))
    check(sorted(pairs) == sorted([img.symbols["_square"] | 1, img.symbols["_twice"] | 1]),
          "nopic: pick_op's movw/movt give square|1 and twice|1: %s" % [hex(p) for p in pairs])


def check_arm():
    img = Image(exe("ToolArm"))
    call = img.function("_call_thumb")
    check(re.search(r"blx\s+_thumb_add", call), "ARM: BL to Thumb became BLX")
    tail = img.function("_tail_thumb")
    veneer = img.symbols.get("_thumb_add$arm_to_thumb_veneer")
    check(veneer and img.branch_dest(tail, "b") == veneer, "ARM: the tail call goes to the veneer")
    if veneer:
        check((veneer + 12 + img.word(veneer + 12)) & 0xFFFFFFFF == img.symbols["_thumb_add"] | 1,
              "ARM: the veneer enters thumb_add in Thumb state")
    check(re.search(r"\bbl\s+0x[0-9a-f]+ @ symbol stub for: _printf", img.function("_main")),
          "ARM: BL to the printf stub")
    m = re.search(r"entryoff (\d+)", img.headers)
    check(m and int(m.group(1)) == img.symbols["_main"] - 0x1000, "ARM: ARM entry without bit 0")


def check_veneers():
    """Each tail call that must switch instruction set reaches its own veneer, and every veneer
    of the row, the last included, holds its whole code at its own address."""
    img = Image(exe("ToolVeneers"))
    stubs = {}
    for line in objdump(img.path, "--indirect-symbols").split("Indirect symbols for")[1].splitlines():
        m = re.match(r"0x([0-9a-f]+)\s+\d+ (\S+)$", line)
        if m:
            stubs[m.group(2)] = int(m.group(1), 16)
    t2a = {"_t_" + n: ("_%s$stub$thumb_to_arm_veneer" % n, stubs.get("_" + n))
           for n in ("strlen", "atoi", "strrchr", "strcmp", "strchr", "strtol", "putchar", "puts")}
    t2a["_t_arm"] = ("_arm_twice$thumb_to_arm_veneer", img.symbols["_arm_twice"])
    a2t = {"_arm_then_inc": "_thumb_inc", "_arm_then_neg": "_thumb_neg"}
    names = [v for v, _ in t2a.values()] + [t + "$arm_to_thumb_veneer" for t in a2t.values()]
    check(sorted(n for n in img.symbols if n.endswith("_veneer")) == sorted(names),
          "veneers: one per target: %s" % sorted(n for n in img.symbols if n.endswith("_veneer")))
    for fn, (name, dest) in sorted(t2a.items()):
        v = img.symbols.get(name)
        if not check(v is not None and img.branch_dest(img.function(fn), "b.w") == v,
                     "veneers: %s's b.w reaches %s" % (fn, name)):
            continue
        b = img.word(v + 4)
        got = v + 12 + (((b & 0xFFFFFF) ^ 0x800000) - 0x800000) * 4
        check(v % 4 == 0 and img.word(v) == 0x46C04778 and b >> 24 == 0xEA and got == dest,
              "veneers: %s at 0x%x is bx pc; nop; b 0x%x (got %08x %08x)" % (name, v, dest or 0,
                                                                          img.word(v), b))
    for fn, target in sorted(a2t.items()):
        name = target + "$arm_to_thumb_veneer"
        v = img.symbols.get(name)
        if not check(v is not None and img.branch_dest(img.function(fn), "b") == v,
                     "veneers: %s's b reaches %s" % (fn, name)):
            continue
        code = [img.word(v + 4 * i) for i in range(4)]
        check(code[:3] == [0xE59FC004, 0xE08FC00C, 0xE12FFF1C]
              and (v + 12 + code[3]) & 0xFFFFFFFF == img.symbols[target] | 1,
              "veneers: %s enters %s in Thumb state: %s" % (name, target, [hex(w) for w in code]))


def check_unixthread():
    img = Image(exe("ToolThread"))
    cmds = img.load_commands()
    check("LC_UNIXTHREAD" in cmds and "LC_MAIN" not in cmds, "thread: LC_UNIXTHREAD only: %s" % cmds)
    m = re.search(r"\bpc\s+0x([0-9a-f]+)", img.headers)
    start = int(m.group(1), 16) if m else 0
    text_addr, _ = img.sections[("__TEXT", "__text")]
    check(start == text_addr, "thread: the entry is the start routine at the start of __text")
    code = [img.word(start + 4 * i) for i in range(12)]
    check(code[0] == 0xE59D0000, "thread: the start routine reads argc from the stack")
    blx = code[9]
    target = start + 36 + 8 + ((blx & 0xFFFFFF) << 2) + (((blx >> 24) & 1) << 1)
    check(blx >> 25 == 0x7D and target == img.symbols["_main"], "thread: start calls main with BLX")
    bl = code[10]
    exit_call = start + 40 + 8 + ((bl & 0xFFFFFF) << 2)
    check(bl >> 24 == 0xEB and exit_call in stub_targets(img, "_exit"), "thread: then calls exit")
    check(re.search(r"version 4\.3", img.headers), "thread: minimum version 4.3")


def stub_targets(img, name):
    out = []
    stub_addr, size = img.sections[("__TEXT", "__picsymbolstub4")]
    ind = objdump(img.path, "--indirect-symbols")
    for m in re.finditer(r"0x([0-9a-f]{8})\s+\d+ (\S+)", ind):
        a = int(m.group(1), 16)
        if m.group(2) == name and stub_addr <= a < stub_addr + size:
            out.append(a)
    return out


def check_oldstyle():
    img = Image(exe("ToolOld"))
    cmds = img.load_commands()
    check("LC_DYLD_INFO_ONLY" not in cmds and "LC_DYSYMTAB" in cmds, "old: no dyld info")
    check("PIE" not in img.headers.split("Load command")[0], "old: not position independent")
    ind = objdump(img.path, "--indirect-symbols")
    check(re.search(r"__la_symbol_ptr\) \d+ entries", ind) and "_fprintf" in ind,
          "old: lazy pointers are named by indirect symbols")
    relocs = objdump(img.path, "-r")
    check("_stdout_ref" not in relocs and re.search(r"___stdoutp", relocs),
          "old: the data pointer to ___stdoutp is an external relocation:\n" + relocs)
    m = re.search(r"nextrel (\d+)", img.headers)
    check(m and int(m.group(1)) >= 1, "old: LC_DYSYMTAB counts the external relocations")
    p = img.symbols["_stdout_ref"]
    check(img.word(p) == 0, "old: the relocated word holds the addend 0")


def check_fat():
    path = exe("ToolFat")
    out = subprocess.run([OBJDUMP, "--macho", "--universal-headers", path], check=True,
                         stdout=subprocess.PIPE, universal_newlines=True).stdout
    check(out.count("architecture") >= 2 and "V6" in out and "V7" in out,
          "fat: an armv6 and an armv7 slice:\n" + out)
    hdr = subprocess.run([OBJDUMP, "--macho", "--private-headers", "--arch=all", path], check=True,
                         stdout=subprocess.PIPE, universal_newlines=True).stdout
    check(hdr.count("LC_MAIN") == 2, "fat: both slices parse with an entry")
    # The armv6 slice is Thumb-1 code: function addresses come from pc-relative literal pools.
    data = open(path, "rb").read()
    n = struct.unpack_from(">I", data, 4)[0]
    for i in range(n):
        _, sub, off, size, _ = struct.unpack_from(">5I", data, 8 + 20 * i)
        if sub != 6:
            continue
        with tempfile.NamedTemporaryFile(suffix=".armv6") as f:
            f.write(data[off:off + size])
            f.flush()
            img = Image(f.name)
            got = set(thumb1_pc_targets(img, img.function("_pick_op")))
            check(got == {img.symbols["_square"] | 1, img.symbols["_twice"] | 1},
                  "fat: armv6 pick_op loads square|1 and twice|1: %s" % sorted(got))


def thumb1_pc_targets(img, text):
    """Values of 'ldr rX, [pc, #n]' followed by 'add rX, pc' (Thumb-1 address materialisation)."""
    out, pending = [], {}
    for line in text.splitlines():
        m = re.match(r"\s*([0-9a-f]+):\t(\S+)\t(.*)$", line)
        if not m:
            continue
        addr, op, args = int(m.group(1), 16), m.group(2), m.group(3)
        lm = re.match(r"(r\d+), \[pc, #(0x[0-9a-f]+|\d+)\]", args)
        if op == "ldr" and lm:
            lit = ((addr + 4) & ~3) + int(lm.group(2), 0)
            pending[lm.group(1)] = img.word(lit)
        am = re.match(r"(r\d+), pc$", args)
        if op == "add" and am and am.group(1) in pending:
            out.append((addr + 4 + pending.pop(am.group(1))) & 0xFFFFFFFF)
    return out


def check_ipa():
    import zipfile
    import plistlib
    with zipfile.ZipFile(os.path.join(BUILD, "ToolC.ipa")) as z:
        names = z.namelist()
        check("Payload/ToolC.app/ToolC" in names and "Payload/ToolC.app/Info.plist" in names,
              "ipa: entries %s" % names)
        info = plistlib.loads(z.read("Payload/ToolC.app/Info.plist"))
    check(info.get("CFBundleExecutable") == "ToolC", "ipa: CFBundleExecutable")
    check(info.get("CFBundleIdentifier") == "com.vornhaven.test.ToolC", "ipa: default identifier")
    check(info.get("CFBundleVersion") == "2.5", "ipa: INFO sets CFBundleVersion")
    check(info.get("UIDeviceFamily") == [1, 2], "ipa: typed INFO values")


def link(objs, *flags):
    return subprocess.run([sys.executable, LINKER, "-exports",
                           os.path.join(SDK, "..", "..", "src", "runtime"),
                           *flags, *objs], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          universal_newlines=True)


def compile_c(tmp, name, text):
    src = os.path.join(tmp, name + ".c")
    with open(src, "w") as f:
        f.write(text)
    obj = os.path.join(tmp, name + ".o")
    subprocess.run([CC, "-target", "armv7-apple-ios5.0", "-nostdlibinc", "-isystem",
                    os.path.join(SDK, "include"), "-fno-stack-protector", "-O1", "-c", src, "-o", obj],
                   check=True)
    return obj


def patch_object(obj, out, fn):
    data = bytearray(open(obj, "rb").read())
    fn(data)
    with open(out, "wb") as f:
        f.write(data)
    return out


def object_tables(data):
    """(symoff, nsyms, stroff, relocation tables [(reloff, nreloc)]) of a 32-bit object."""
    ncmds = struct.unpack_from("<I", data, 16)[0]
    off, relocs, symtab = 28, [], None
    for _ in range(ncmds):
        cmd, size = struct.unpack_from("<II", data, off)
        if cmd == 1:
            for i in range(struct.unpack_from("<I", data, off + 48)[0]):
                s = off + 56 + 68 * i
                relocs.append(struct.unpack_from("<II", data, s + 48))
        elif cmd == 2:
            symtab = struct.unpack_from("<III", data, off + 8)
        off += size
    return symtab, relocs


def check_refusals():
    with tempfile.TemporaryDirectory() as tmp:
        obj = compile_c(tmp, "unknown", "int no_such_function(int);\n"
                        "int main(void) { return no_such_function(1); }\n")
        r = link([obj], "-o", os.path.join(tmp, "a.out"))
        check(r.returncode == 1 and "_no_such_function" in r.stderr and "error" in r.stderr,
              "refuse: unknown symbol: %d %s" % (r.returncode, r.stderr))
        check(not os.path.exists(os.path.join(tmp, "a.out")), "refuse: no output after an error")
        good = compile_c(tmp, "good", "int puts(const char *);\n"
                         "int main(void) { return puts(\"x\"); }\n")

        def undefined_local(data):
            (symoff, nsyms, stroff), _ = object_tables(data)
            for i in range(nsyms):
                e = symoff + 12 * i
                strx = struct.unpack_from("<I", data, e)[0]
                if data[stroff + strx:stroff + strx + 6] == b"_puts\0":
                    data[e + 4] &= ~1   # no longer external
        bad = patch_object(good, os.path.join(tmp, "local.o"), undefined_local)
        r = link([bad], "-o", os.path.join(tmp, "b.out"))
        check(r.returncode == 1 and "undefined local symbol _puts" in r.stderr,
              "refuse: undefined local symbol: %s" % r.stderr)

        def unknown_reloc(data):
            _, relocs = object_tables(data)
            reloff, nreloc = relocs[0]
            for i in range(nreloc):
                w1 = struct.unpack_from("<I", data, reloff + 8 * i + 4)[0]
                if not struct.unpack_from("<I", data, reloff + 8 * i)[0] & 0x80000000 and w1 >> 28 == 6:
                    struct.pack_into("<I", data, reloff + 8 * i + 4, (w1 & 0x0FFFFFFF) | (7 << 28))
                    return
        bad = patch_object(good, os.path.join(tmp, "reloc.o"), unknown_reloc)
        r = link([bad], "-o", os.path.join(tmp, "c.out"))
        check(r.returncode == 1 and "relocation type 7" in r.stderr,
              "refuse: unknown relocation type: %s" % r.stderr)
        junk = os.path.join(tmp, "junk.o")
        with open(junk, "wb") as f:
            f.write(b"\xce\xfa\xed\xfe" + b"\0" * 10)
        r = link([junk], "-o", os.path.join(tmp, "d.out"))
        check(r.returncode == 1 and "malformed object" in r.stderr and "Traceback" not in r.stderr,
              "refuse: truncated object: %s" % r.stderr)


def check_objc(app="ToolObjc"):
    img = Image(exe(app))
    binds = {(r[3], r[2]) for r in img.table("--bind")}
    for name, lib in (("_OBJC_CLASS_$_NSObject", "libobjc"), ("_OBJC_METACLASS_$_NSObject", "libobjc"),
                      ("__objc_empty_cache", "libobjc"), ("_OBJC_EHTYPE_id", "libobjc"),
                      ("___CFConstantStringClassReference", "CoreFoundation"),
                      ("_OBJC_CLASS_$_NSException", "Foundation"),
                      ("_OBJC_EHTYPE_$_NSException", "Foundation"),
                      ("_NSInvalidArgumentException", "Foundation"),
                      ("__NSConcreteStackBlock", "libSystem")):
        check((name, lib) in binds, "objc: bind of %s from %s" % (name, lib))
    lazy = {(r[3], r[2]) for r in img.table("--lazy-bind")}
    for name, lib in (("_objc_msgSend", "libobjc"), ("_objc_msgSendSuper2", "libobjc"),
                      ("_NSLog", "Foundation"), ("_objc_exception_throw", "libobjc"),
                      ("_objc_begin_catch", "libobjc"), ("__Unwind_SjLj_Register", "libSystem")):
        check((name, lib) in lazy, "objc: lazy bind of %s from %s" % (name, lib))
    dylibs = set(re.findall(r"name (\S+) \(offset 24\)", img.headers))
    check(dylibs == {"/usr/lib/libSystem.B.dylib", "/usr/lib/libobjc.A.dylib",
                     "/System/Library/Frameworks/Foundation.framework/Foundation",
                     "/System/Library/Frameworks/CoreFoundation.framework/CoreFoundation"},
          "objc: linked libraries %s" % dylibs)
    check(img.sections[("__DATA", "__objc_imageinfo")][1] == 8, "objc: one __objc_imageinfo")

    def cstring(addr):
        off = addr - 0x1000
        return img.raw[off:img.raw.index(b"\0", off)].decode()

    classes = {cstring(img.word(img.word(c + 16) + 16)): c
               for c in img.section_words("__DATA", "__objc_classlist")}
    check(set(classes) == {"Shape", "Square"}, "objc: class list %s" % classes)
    if "Square" in classes:
        check(img.word(classes["Square"] + 4) == classes.get("Shape"), "objc: Square's superclass")
    cats = img.section_words("__DATA", "__objc_catlist")
    check(len(cats) == 1 and cstring(img.word(cats[0])) == "Describe"
          and img.word(cats[0] + 4) == classes.get("Shape"), "objc: the category extends Shape")
    protos = img.section_words("__DATA", "__objc_protolist")
    check(len(protos) == 1 and cstring(img.word(protos[0] + 4)) == "Named", "objc: protocol Named")
    meta = objdump(img.path, "--objc-meta-data")
    imps = [int(v, 16) for v in re.findall(r"\bimp 0x([0-9a-f]+)", meta)]
    check(len([i for i in imps if i]) >= 10 and all(i & 1 for i in imps if i),
          "objc: method implementations carry the Thumb bit: %s" % imps)
    # String literals: class reference bound, data in __cstring, right length.
    strings = {}
    cf_addr, cf_size = img.sections[("__DATA", "__cfstring")]
    for a in range(cf_addr, cf_addr + cf_size, 16):
        strings[cstring(img.word(a + 8))] = img.word(a + 12)
    check(strings.get("square") == 6 and strings.get("finally") == 7,
          "objc: string literals %s" % strings)
    # The block's invoke function is materialised with the Thumb bit.
    invoke = img.symbols.get("___main_block_invoke")
    targets = [t for _, t in pc_relative_targets(img.function("_main"))]
    check(invoke is not None and invoke | 1 in targets, "objc: main takes the block's invoke|1")
    check(not re.search(r"<unknown>|invalid instruction", img.disasm), "objc: all code disassembles")


def check_arc():
    img = Image(exe("ToolArc"))
    lazy = {r[3] for r in img.table("--lazy-bind")}
    want = {"_objc_autoreleasePoolPush", "_objc_autoreleasePoolPop", "_objc_storeStrong"}
    check(want <= lazy, "arc: runtime calls of ARC code: %s" % sorted(lazy))
    check(re.search(r"_objc_storeWeak|_objc_loadWeak|_objc_initWeak", objdump(img.path, "--lazy-bind")),
          "arc: weak properties use the weak-reference calls")


def check_ui():
    img = Image(exe("ToolUi"))
    binds = {(r[3], r[2]) for r in img.table("--bind")}
    check(("_OBJC_CLASS_$_UIResponder", "UIKit") in binds and ("_OBJC_METACLASS_$_UIResponder", "UIKit") in binds,
          "ui: the delegate's superclass comes from UIKit: %s" % sorted(binds))
    lazy = {(r[3], r[2]) for r in img.table("--lazy-bind")}
    check(("_UIApplicationMain", "UIKit") in lazy and ("_NSStringFromCGRect", "UIKit") in lazy
          and ("_NSStringFromClass", "Foundation") in lazy, "ui: lazy binds %s" % sorted(lazy))
    uikit = re.search(r"name /System/Library/Frameworks/UIKit.framework/UIKit", img.headers)
    check(uikit, "ui: UIKit is linked")


def check_cxx(app="ToolCxx", thumb=1):
    img = Image(exe(app))
    init = img.section_words("__DATA", "__mod_init_func")
    check(init == [img.symbols["__GLOBAL__sub_I_cxx_main.cpp"] | thumb], "cxx: the static constructor")
    vt = img.symbols["__ZTV4Bird"]
    want = [img.symbols[n] | thumb for n in ("__ZN4BirdD1Ev", "__ZN4BirdD0Ev", "__ZNK4Bird5soundEv",
                                         "__ZNK4Bird4legsEv")]
    check([img.word(vt + 8 + 4 * i) for i in range(4)] == want, "cxx: Bird's vtable")
    check(img.word(vt + 4) == img.symbols["__ZTI4Bird"], "cxx: Bird's vtable names its typeinfo")
    syms = objdump(img.path, "--syms")
    check(syms.count("__ZNK4Bird5soundEv\n") == 1 and syms.count("__ZTV4Bird\n") == 1,
          "cxx: one copy of the inline class kept")
    text = img.sections[("__TEXT", "__text")]
    bird = img.symbols["__ZNK4Bird5soundEv"]
    check(text[0] <= bird < text[0] + text[1], "cxx: the kept copy lies in __text")
    binds = [(r[3], r[2]) for r in img.table("--bind")]
    check(("__ZTVN10__cxxabiv117__class_type_infoE", "libstdc++") in binds
          and ("__ZTIi", "libstdc++") in binds and ("___gxx_personality_sj0", "libstdc++") in binds,
          "cxx: binds %s" % binds)
    check(re.search(r"__ZTVN10__cxxabiv120__si_class_type_infoE", objdump(img.path, "--bind"))
          and re.search(r"\s8 libstdc\+\+\s+__ZTVN10__cxxabiv117", objdump(img.path, "--bind")),
          "cxx: typeinfo binds carry the vtable addend 8")
    lazy = {r[3] for r in img.table("--lazy-bind")}
    check({"__Znwm", "__ZdlPv", "___cxa_throw", "___cxa_allocate_exception", "___cxa_atexit"} <= lazy,
          "cxx: lazy binds %s" % lazy)
    weak = objdump(img.path, "--weak-bind")
    check("__ZTV4Bird" in weak and "__ZNK4Bird5soundEv" in weak, "cxx: weak binds of the inline class")
    # The static destructor is registered with ___dso_handle, the image's own header.
    static_init = re.sub(r"^(\s*[0-9a-f]+:)\t(?:[0-9a-f]{2} ?)+\t", r"\1\t",
                         objdump(img.path, "-d", "--section=__TEXT,__StaticInit"), flags=re.M)
    slots = [t for _, t in pc_relative_targets(static_init)]
    check(any(img.sections[("__DATA", "__nl_symbol_ptr")][0] <= s and img.word(s) == 0x1000
              for s in slots), "cxx: ___dso_handle is the mach header")


GROUPS = {"objc_o0": lambda: check_objc("ToolObjcO0"), "cxx_arm": lambda: check_cxx("ToolCxxArm", 0),
          "nopic": check_nopic, "ui": check_ui, "arc": check_arc, "objc": check_objc, "cxx": check_cxx, "c": check_c, "arm": check_arm, "veneers": check_veneers, "unixthread": check_unixthread, "oldstyle": check_oldstyle,
          "fat": check_fat, "ipa": check_ipa, "refusals": check_refusals}

if __name__ == "__main__":
    for name in sys.argv[6:]:
        GROUPS[name]()
    for f in failures:
        print("FAIL: " + f)
    sys.exit(1 if failures else 0)
