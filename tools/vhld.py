#!/usr/bin/env python3
"""vhld: the static linker of the guest test toolchain.

Links 32-bit ARM (armv6, armv7, armv7s) Mach-O object files made by clang into an
MH_EXECUTE image laid out like the apps of iPhone OS 3 to 6: __PAGEZERO, __TEXT
from 0x1000, __DATA and __LINKEDIT; calls to imports go through __picsymbolstub4
stubs and lazy pointers, data references through non-lazy pointers, data pointers
to imports are bound in place. Imports are found in the export lists of the guest
libraries, which give each import its library ordinal: each host library keeps the parts it
answers beside it (src/runtime/<library>/exports/<install name>.txt); -exports names the folder
searched for them.

    vhld.py -o OUT [-arch armv7] [-exports ROOT] [-e _main] [-unixthread]
            [-oldstyle] [-ios-version-min 5.0] [-sdk-version 5.1] OBJECT...
    vhld.py -fat -o OUT THIN...

-unixthread starts the app through LC_UNIXTHREAD and a start routine of ours
(the shape of apps for iPhone OS 4 and 5) instead of LC_MAIN; -oldstyle writes
external relocations and indirect symbols instead of dyld info (iPhone OS 2 to 4).
Python 3 standard library only.
"""

import bisect
import os
import struct
import sys

# ---------------------------------------------------------------------------
# Mach-O constants

MH_MAGIC = 0xFEEDFACE
FAT_MAGIC = 0xCAFEBABE
MH_OBJECT, MH_EXECUTE = 1, 2
CPU_TYPE_ARM = 12
ARCHES = {"armv6": 6, "armv7": 9, "armv7s": 11}
ARCH_NAMES = {v: k for k, v in ARCHES.items()}

LC_SEGMENT, LC_SYMTAB, LC_UNIXTHREAD, LC_DYSYMTAB = 0x1, 0x2, 0x5, 0xB
LC_LOAD_DYLIB, LC_LOAD_DYLINKER, LC_UUID = 0xC, 0xE, 0x1B
LC_VERSION_MIN_IPHONEOS, LC_DYLD_INFO_ONLY, LC_MAIN = 0x25, 0x80000022, 0x80000028

MH_NOUNDEFS, MH_DYLDLINK, MH_TWOLEVEL = 0x1, 0x4, 0x80
MH_WEAK_DEFINES, MH_BINDS_TO_WEAK, MH_PIE = 0x8000, 0x10000, 0x200000

N_STAB, N_PEXT, N_TYPE, N_EXT = 0xE0, 0x10, 0x0E, 0x01
N_UNDF, N_ABS, N_SECT, N_INDR = 0x0, 0x2, 0xE, 0xA
N_ARM_THUMB_DEF, N_WEAK_REF, N_WEAK_DEF = 0x8, 0x40, 0x80
REFERENCED_DYNAMICALLY = 0x10

S_REGULAR, S_ZEROFILL, S_CSTRING_LITERALS = 0x0, 0x1, 0x2
S_NON_LAZY_SYMBOL_POINTERS, S_LAZY_SYMBOL_POINTERS, S_SYMBOL_STUBS = 0x6, 0x7, 0x8
S_GB_ZEROFILL, S_THREAD_LOCAL_ZEROFILL = 0xC, 0x12
S_ATTR_PURE_INSTRUCTIONS, S_ATTR_SOME_INSTRUCTIONS = 0x80000000, 0x400
S_ATTR_DEBUG = 0x02000000
ZEROFILL_TYPES = (S_ZEROFILL, S_GB_ZEROFILL, S_THREAD_LOCAL_ZEROFILL)

INDIRECT_SYMBOL_LOCAL, INDIRECT_SYMBOL_ABS = 0x80000000, 0x40000000

ARM_RELOC_VANILLA, ARM_RELOC_PAIR, ARM_RELOC_SECTDIFF = 0, 1, 2
ARM_RELOC_LOCAL_SECTDIFF, ARM_RELOC_PB_LA_PTR, ARM_RELOC_BR24 = 3, 4, 5
ARM_THUMB_RELOC_BR22, ARM_THUMB_32BIT_BRANCH = 6, 7
ARM_RELOC_HALF, ARM_RELOC_HALF_SECTDIFF = 8, 9
PAIRED = (ARM_RELOC_SECTDIFF, ARM_RELOC_LOCAL_SECTDIFF, ARM_RELOC_HALF, ARM_RELOC_HALF_SECTDIFF)

BIND_OPCODE_DONE = 0x00
BIND_OPCODE_SET_DYLIB_ORDINAL_IMM = 0x10
BIND_OPCODE_SET_DYLIB_ORDINAL_ULEB = 0x20
BIND_OPCODE_SET_SYMBOL_TRAILING_FLAGS_IMM = 0x40
BIND_OPCODE_SET_TYPE_IMM = 0x50
BIND_OPCODE_SET_ADDEND_SLEB = 0x60
BIND_OPCODE_SET_SEGMENT_AND_OFFSET_ULEB = 0x70
BIND_OPCODE_DO_BIND = 0x90
BIND_SYMBOL_FLAGS_WEAK_IMPORT = 0x1
REBASE_OPCODE_SET_TYPE_IMM = 0x10
REBASE_OPCODE_SET_SEGMENT_AND_OFFSET_ULEB = 0x20
REBASE_OPCODE_DO_REBASE_IMM_TIMES = 0x50
REBASE_OPCODE_DO_REBASE_ULEB_TIMES = 0x60

PAGE = 0x1000
TEXT_ADDR = 0x1000
SEG_TEXT, SEG_DATA = 1, 2
STUB_SIZE = 16          # __picsymbolstub4
HELPER_HEADER_SIZE = 36  # __stub_helper's common part
HELPER_ENTRY_SIZE = 12

# Output section order; sections not listed follow in the order first seen.
TEXT_ORDER = ["__text", "__StaticInit", "__picsymbolstub4", "__stub_helper", "__gcc_except_tab", "__cstring",
              "__objc_methname", "__objc_classname", "__objc_methtype", "__const", "__ustring",
              "__literal4", "__literal8", "__literal16"]
DATA_ORDER = ["__nl_symbol_ptr", "__la_symbol_ptr", "__mod_init_func", "__mod_term_func",
              "__const", "__cfstring", "__objc_classlist", "__objc_nlclslist", "__objc_catlist",
              "__objc_nlcatlist", "__objc_protolist", "__objc_imageinfo", "__objc_const",
              "__objc_selrefs", "__objc_protorefs", "__objc_classrefs", "__objc_superrefs",
              "__objc_ivar", "__objc_data", "__data"]
# Coalesced sections of objects end up in their ordinary counterparts.
COALESCED = {("__TEXT", "__textcoal_nt"): ("__TEXT", "__text"),
             ("__TEXT", "__const_coal"): ("__TEXT", "__const"),
             ("__DATA", "__datacoal_nt"): ("__DATA", "__data"),
             ("__DATA", "__const_coal"): ("__DATA", "__const")}


class LinkError(Exception):
    pass


def align_up(v, a):
    return (v + a - 1) & ~(a - 1)


def sext(v, bits):
    v &= (1 << bits) - 1
    return v - (1 << bits) if v & (1 << (bits - 1)) else v


def uleb(v):
    out = bytearray()
    while True:
        b = v & 0x7F
        v >>= 7
        if v:
            out.append(b | 0x80)
        else:
            out.append(b)
            return bytes(out)


def sleb(v):
    out = bytearray()
    while True:
        b = v & 0x7F
        v >>= 7
        if (v == 0 and not b & 0x40) or (v == -1 and b & 0x40):
            out.append(b)
            return bytes(out)
        out.append(b | 0x80)


def pad_name(name, size=16):
    raw = name.encode()
    if len(raw) > size:
        raise LinkError("name too long: " + name)
    return raw.ljust(size, b"\0")


def cstr(buf, off):
    end = buf.find(b"\0", off)
    if end < 0:
        end = len(buf)
    return buf[off:end].decode("utf-8", "replace")


# ---------------------------------------------------------------------------
# Export lists

class Dylib:
    def __init__(self, install, current, compat):
        self.install, self.current, self.compat = install, current, compat
        self.versioned = False
        self.ordinal = 0


def parse_version(text):
    parts = [int(p) for p in text.split(".")] + [0, 0]
    return (parts[0] << 16) | (parts[1] << 8) | parts[2]


def export_list_files(root):
    """The export lists' parts under root: every <install name>.txt in a folder named exports."""
    if not root or not os.path.isdir(root):
        raise LinkError("export list folder not found: %s" % root)
    found = []
    for folder, dirs, files in os.walk(root):
        dirs.sort()
        if os.path.basename(folder) == "exports":
            found += [os.path.join(folder, f) for f in sorted(files) if f.endswith(".txt")]
    return found


def load_exports(root):
    """Reads every export list part under root: '@install PATH', '@version CURRENT COMPAT', one
    symbol a line. Each library keeps the part it answers beside it, so several parts may carry
    one install name; they are joined into one library (their versions must agree)."""
    exports = {}
    dylibs = {}
    for path in export_list_files(root):
        lib = None
        current = compat = parse_version("1.0.0")
        with open(path, encoding="utf-8") as f:
            for lineno, line in enumerate(f, 1):
                line = line.split("#", 1)[0].strip()
                if not line:
                    continue
                if line.startswith("@install "):
                    install = line[9:].strip()
                    lib = dylibs.setdefault(install, Dylib(install, current, compat))
                elif line.startswith("@version "):
                    v = line[9:].split()
                    current, compat = parse_version(v[0]), parse_version(v[-1])
                    if lib:
                        if lib.versioned and (lib.current, lib.compat) != (current, compat):
                            raise LinkError("%s:%d: %s has another version in another part"
                                            % (path, lineno, lib.install))
                        lib.current, lib.compat, lib.versioned = current, compat, True
                elif lib is None:
                    raise LinkError("%s:%d: symbol before @install" % (path, lineno))
                else:
                    other = exports.get(line)
                    if other and other is not lib:
                        raise LinkError("%s:%d: %s is already exported by %s"
                                        % (path, lineno, line, other.install))
                    exports[line] = lib
    if not exports:
        raise LinkError("no export lists under %s" % root)
    return exports


# ---------------------------------------------------------------------------
# Input objects

class Reloc:
    __slots__ = ("address", "scattered", "type", "length", "pcrel", "extern", "symbolnum",
                 "value", "pair")


class InSection:
    def __init__(self, obj, index, raw):
        (sectname, segname, self.addr, self.size, self.offset, self.align, self.reloff,
         self.nreloc, self.flags, self.reserved1, self.reserved2) = struct.unpack_from(
            "<16s16s9I", raw)
        self.sectname = sectname.rstrip(b"\0").decode()
        self.segname = segname.rstrip(b"\0").decode()
        self.obj, self.index = obj, index
        self.type = self.flags & 0xFF
        self.relocs = []
        self.atoms = []
        self.atom_starts = []
        self.out = None
        self.data = b""

    @property
    def end(self):
        return self.addr + self.size

    def desc(self):
        return "%s(%s,%s)" % (self.obj.path, self.segname, self.sectname)


class InSymbol:
    __slots__ = ("name", "type", "sect", "desc", "value", "obj", "index", "out_index")

    @property
    def kind(self):
        return self.type & N_TYPE

    @property
    def is_ext(self):
        return bool(self.type & N_EXT)

    @property
    def thumb(self):
        return bool(self.desc & N_ARM_THUMB_DEF)


class Atom:
    """A piece of an input section between two symbols: the unit that is placed or dropped."""
    __slots__ = ("sec", "start", "end", "new", "dropped", "redirect")

    def __init__(self, sec, start, end):
        self.sec, self.start, self.end = sec, start, end
        self.new = None
        self.dropped = False
        self.redirect = None


class ObjectFile:
    def __init__(self, path, data):
        self.path = path
        self.data = data
        self.sections = []   # 1-based numbering: sections[i-1]
        self.symbols = []
        self.indirect = []
        self.thumb_starts = set()   # (section index, address) of Thumb function symbols
        self.parse()

    def fail(self, what):
        raise LinkError("%s: malformed object: %s" % (self.path, what))

    def read(self, fmt, off):
        if off < 0 or off + struct.calcsize(fmt) > len(self.data):
            self.fail("truncated")
        return struct.unpack_from(fmt, self.data, off)

    def parse(self):
        magic, = self.read("<I", 0) if len(self.data) >= 4 else (0,)
        if magic != MH_MAGIC:
            raise LinkError("%s: not a 32-bit little-endian Mach-O object" % self.path)
        _, self.cputype, self.cpusubtype, filetype, ncmds, _sizeofcmds, self.flags = \
            self.read("<7I", 0)
        if filetype != MH_OBJECT:
            raise LinkError("%s: not an object file (filetype %d)" % (self.path, filetype))
        if self.cputype != CPU_TYPE_ARM or (self.cpusubtype & 0xFFFFFF) not in ARCH_NAMES:
            raise LinkError("%s: not an armv6/armv7/armv7s object" % self.path)
        off = 28
        symtab = dysymtab = None
        for _ in range(ncmds):
            cmd, cmdsize = self.read("<2I", off)
            if cmdsize < 8 or off + cmdsize > len(self.data):
                self.fail("bad load command size")
            if cmd == LC_SEGMENT:
                nsects, = self.read("<I", off + 48)
                for i in range(nsects):
                    so = off + 56 + 68 * i
                    if so + 68 > off + cmdsize:
                        self.fail("section outside its segment command")
                    self.sections.append(InSection(self, len(self.sections) + 1,
                                                   self.data[so:so + 68]))
            elif cmd == LC_SYMTAB:
                symtab = self.read("<4I", off + 8)
            elif cmd == LC_DYSYMTAB:
                dysymtab = self.read("<18I", off + 8)
            off += cmdsize
        for sec in self.sections:
            if sec.type not in ZEROFILL_TYPES:
                if sec.offset + sec.size > len(self.data):
                    self.fail("section %s,%s outside the file" % (sec.segname, sec.sectname))
                sec.data = self.data[sec.offset:sec.offset + sec.size]
            sec.relocs = self.read_relocs(sec)
        if symtab:
            symoff, nsyms, stroff, strsize = symtab
            strtab = self.data[stroff:stroff + strsize]
            if stroff + strsize > len(self.data):
                self.fail("string table outside the file")
            for i in range(nsyms):
                strx, ntype, nsect, ndesc, nvalue = self.read("<IBBHI", symoff + 12 * i)
                s = InSymbol()
                if strx >= len(strtab):
                    self.fail("symbol name outside the string table")
                s.name = cstr(strtab, strx)
                s.type, s.sect, s.desc, s.value = ntype, nsect, ndesc, nvalue
                s.obj, s.index, s.out_index = self, i, None
                if not ntype & N_STAB and s.kind == N_SECT:
                    if not 1 <= nsect <= len(self.sections):
                        self.fail("symbol %s in missing section %d" % (s.name, nsect))
                    if s.thumb:
                        self.thumb_starts.add((nsect, nvalue))
                self.symbols.append(s)
        if dysymtab:
            indoff, nind = dysymtab[12], dysymtab[13]
            self.indirect = list(self.read("<%dI" % nind, indoff)) if nind else []
        for sec in self.sections:
            for r in sec.relocs:
                if r.scattered:
                    continue
                if r.extern and r.symbolnum >= len(self.symbols):
                    self.fail("relocation in %s names missing symbol %d" % (sec.desc(), r.symbolnum))
                if not r.extern and not 1 <= r.symbolnum <= len(self.sections):
                    self.fail("relocation in %s names missing section %d" % (sec.desc(), r.symbolnum))

    def read_relocs(self, sec):
        out = []
        raw = [self.read("<II", sec.reloff + 8 * i) for i in range(sec.nreloc)]
        for w0, w1 in raw:
            r = Reloc()
            r.pair = None
            if w0 & 0x80000000:
                r.scattered, r.address = True, w0 & 0xFFFFFF
                r.type, r.length = (w0 >> 24) & 0xF, (w0 >> 28) & 3
                r.pcrel, r.extern, r.symbolnum, r.value = bool(w0 & 0x40000000), False, 0, w1
            else:
                r.scattered, r.address, r.value = False, w0, 0
                r.symbolnum, r.pcrel = w1 & 0xFFFFFF, bool(w1 >> 24 & 1)
                r.length, r.extern, r.type = (w1 >> 25) & 3, bool(w1 >> 27 & 1), w1 >> 28
            if r.type == ARM_RELOC_PAIR:
                if not out or out[-1].type not in PAIRED or out[-1].pair is not None:
                    self.fail("ARM_RELOC_PAIR without its relocation in " + sec.desc())
                out[-1].pair = r
                continue
            out.append(r)
        for r in out:
            if r.type in PAIRED and r.pair is None:
                self.fail("relocation type %d without its ARM_RELOC_PAIR in %s" % (r.type, sec.desc()))
        return out

    def section_of(self, addr):
        """The section holding an object address (a section's end counts when nothing starts there)."""
        fallback = None
        for sec in self.sections:
            if sec.addr <= addr < sec.end:
                return sec
            if addr == sec.end and fallback is None:
                fallback = sec
        if fallback is None:
            raise LinkError("%s: relocation target 0x%x lies in no section" % (self.path, addr))
        return fallback


# ---------------------------------------------------------------------------
# Link state

class Import:
    def __init__(self, name, dylib):
        self.name, self.dylib = name, dylib
        self.weak = False
        self.stub = None      # index into the stub list
        self.sym_index = None


class OutSection:
    def __init__(self, seg, name, flags, align):
        self.seg, self.name, self.flags, self.align = seg, name, flags, align
        self.atoms = []
        self.addr = 0
        self.size = 0
        self.data = bytearray()
        self.reserved1 = self.reserved2 = 0
        self.number = 0
        self.synth_size = 0   # bytes the linker adds after the atoms

    @property
    def zerofill(self):
        return (self.flags & 0xFF) in ZEROFILL_TYPES


class Target:
    """Where a relocation points: an address in the image or an import."""
    __slots__ = ("addr", "thumb", "imp", "sym")

    def __init__(self, addr=0, thumb=False, imp=None, sym=None):
        self.addr, self.thumb, self.imp, self.sym = addr, thumb, imp, sym


class Linker:
    def __init__(self, args, exports):
        self.args = args
        self.exports = exports
        self.objects = []
        self.defined = {}        # name -> InSymbol (the winning definition)
        self.commons = {}        # name -> (size, align power)
        self.imports = {}        # name -> Import
        self.dylibs = []         # in ordinal order
        self.sections = []       # OutSection in layout order
        self.by_key = {}
        self.stubs = []          # Import per stub
        self.veneers = {}        # (kind, target key) -> offset in the veneer area
        self.veneer_list = []
        self.nl_synth = []       # synthesized non-lazy slots: Import
        self.rebases = []        # addresses
        self.binds = []          # (address, Import, addend)
        self.weak_binds = []     # (address, name, addend)
        self.ext_relocs = []     # (address, Import) for the old style
        self.nl_indirect = []    # per output nl slot: Import or None (local)
        self.dso_handle = False
        self.oldstyle = args.oldstyle
        self.has_weak_defs = False
        self.common_addr = {}
        self.laid_out = False
        self.absolute_code = False   # code holds absolute addresses: the image cannot slide

    # -- inputs ------------------------------------------------------------

    def add_object(self, path):
        try:
            with open(path, "rb") as f:
                data = f.read()
        except OSError as e:
            raise LinkError("cannot read %s: %s" % (path, e.strerror))
        obj = ObjectFile(path, data)
        if self.args.arch and ARCHES[self.args.arch] != obj.cpusubtype & 0xFFFFFF:
            raise LinkError("%s is %s, not %s" % (path, ARCH_NAMES[obj.cpusubtype & 0xFFFFFF],
                                                 self.args.arch))
        if not self.args.arch:
            self.args.arch = ARCH_NAMES[obj.cpusubtype & 0xFFFFFF]
        self.objects.append(obj)

    def resolve_symbols(self):
        referenced = []
        for obj in self.objects:
            for s in obj.symbols:
                if s.type & N_STAB:
                    continue
                k = s.kind
                if k == N_INDR:
                    raise LinkError("%s: indirect symbol %s is not supported" % (obj.path, s.name))
                if k in (N_SECT, N_ABS) and s.is_ext:
                    old = self.defined.get(s.name)
                    if old is None:
                        self.defined[s.name] = s
                    elif old.desc & N_WEAK_DEF and not s.desc & N_WEAK_DEF:
                        self.defined[s.name] = s
                    elif not s.desc & N_WEAK_DEF and not old.desc & N_WEAK_DEF:
                        raise LinkError("duplicate symbol %s in %s and %s"
                                        % (s.name, old.obj.path, obj.path))
                elif k == N_UNDF:
                    if not s.is_ext:
                        raise LinkError("%s: undefined local symbol %s" % (obj.path, s.name))
                    if s.value:
                        size, align = self.commons.get(s.name, (0, 0))
                        self.commons[s.name] = (max(size, s.value),
                                                max(align, (s.desc >> 8) & 0xF))
                    else:
                        referenced.append(s)
        for name in list(self.commons):
            if name in self.defined:
                del self.commons[name]
        missing = []
        for s in referenced:
            if s.name in self.defined or s.name in self.commons or s.name in self.imports:
                if s.name in self.imports and not s.desc & N_WEAK_REF:
                    self.imports[s.name].weak = False
                continue
            if s.name == "___dso_handle":
                self.dso_handle = True
                continue
            lib = self.exports.get(s.name)
            if lib is None:
                missing.append("%s (referenced from %s)" % (s.name, s.obj.path))
                continue
            imp = Import(s.name, lib)
            imp.weak = bool(s.desc & N_WEAK_REF)
            self.imports[s.name] = imp
        if missing:
            raise LinkError("undefined symbols that no export list names:\n  "
                            + "\n  ".join(sorted(set(missing))))
        entry = self.args.entry
        if entry not in self.defined:
            raise LinkError("entry symbol %s is not defined" % entry)
        if not self.oldstyle and "dyld_stub_binder" not in self.imports:
            lib = self.exports.get("dyld_stub_binder")
            if lib is None:
                raise LinkError("no export list names dyld_stub_binder")
            self.imports["dyld_stub_binder"] = Import("dyld_stub_binder", lib)
        if self.args.unixthread and "_exit" not in self.imports and "_exit" not in self.defined:
            lib = self.exports.get("_exit")
            if lib is None:
                raise LinkError("no export list names _exit, which the start routine calls")
            self.imports["_exit"] = Import("_exit", lib)
        # Libraries in the order their first import appears; ordinals count from 1.
        for name in self.import_order():
            lib = self.imports[name].dylib
            if lib not in self.dylibs:
                self.dylibs.append(lib)
                lib.ordinal = len(self.dylibs)

    def import_order(self):
        seen, order = set(), []
        for obj in self.objects:
            for s in obj.symbols:
                if s.name in self.imports and s.name not in seen:
                    seen.add(s.name)
                    order.append(s.name)
        for name in self.imports:
            if name not in seen:
                order.append(name)
        return order

    def sym_target(self, s):
        """The target of a reference to input symbol s (by name for external ones)."""
        if s.is_ext and s.kind == N_UNDF:
            if s.name in self.imports:
                return Target(imp=self.imports[s.name])
            if s.name in self.commons:
                return Target(addr=self.common_addr[s.name])
            if s.name == "___dso_handle":
                return Target(addr=TEXT_ADDR)
            s = self.defined[s.name]
        elif s.is_ext and s.name in self.defined:
            s = self.defined[s.name]
        if s.kind == N_ABS:
            return Target(addr=s.value, sym=s)
        sec = s.obj.sections[s.sect - 1]
        return Target(addr=self.map_addr(sec, s.value), thumb=s.thumb, sym=s)

    # -- layout ------------------------------------------------------------

    def out_section(self, seg, name, flags, align):
        key = (seg, name)
        out = self.by_key.get(key)
        if out is None:
            out = OutSection(seg, name, flags, align)
            self.by_key[key] = out
        else:
            out.align = max(out.align, align)
        return out

    def build_atoms(self):
        imageinfo_seen = False
        for name, s in self.defined.items():
            if s.desc & N_WEAK_DEF and s.is_ext and not s.type & N_PEXT:
                self.has_weak_defs = True
        for obj in self.objects:
            losers = {}
            for s in obj.symbols:
                if (s.is_ext and s.kind == N_SECT and not s.type & N_STAB
                        and self.defined.get(s.name) is not s):
                    losers.setdefault((s.sect, s.value), []).append(s)
            starts = {}
            for s in obj.symbols:
                if not s.type & N_STAB and s.kind == N_SECT:
                    starts.setdefault(s.sect, set()).add(s.value)
            for sec in obj.sections:
                key = (sec.segname, sec.sectname)
                if sec.segname in ("__DWARF", "__LD") or sec.flags & S_ATTR_DEBUG:
                    continue
                if sec.type in (S_LAZY_SYMBOL_POINTERS, S_SYMBOL_STUBS):
                    raise LinkError("%s: symbol stub sections in objects are not supported"
                                    % sec.desc())
                if key == ("__DATA", "__objc_imageinfo"):
                    if imageinfo_seen:
                        continue
                    imageinfo_seen = True
                seg, name = COALESCED.get(key, key)
                if seg not in ("__TEXT", "__DATA"):
                    raise LinkError("%s: segment %s is not supported" % (sec.desc(), seg))
                flags = sec.flags
                if (seg, name) != key:
                    flags = (S_ATTR_PURE_INSTRUCTIONS | S_ATTR_SOME_INSTRUCTIONS) if name == "__text" else 0
                out = self.out_section(seg, name, flags, sec.align)
                sec.out = out
                if sec.type == S_NON_LAZY_SYMBOL_POINTERS:
                    bounds = list(range(sec.addr, sec.end, 4))
                else:
                    bounds = sorted({sec.addr} | {v for v in starts.get(sec.index, ())
                                                  if sec.addr < v < sec.end})
                for i, b in enumerate(bounds):
                    e = bounds[i + 1] if i + 1 < len(bounds) else sec.end
                    atom = Atom(sec, b, e)
                    lost = losers.get((sec.index, b))
                    if lost and not any(
                            o.value == b and o.sect == sec.index and not o.type & N_STAB
                            and o.kind == N_SECT and (not o.is_ext or self.defined.get(o.name) is o)
                            for o in obj.symbols):
                        atom.dropped = True
                        atom.redirect = lost[0].name
                    sec.atoms.append(atom)
                    sec.atom_starts.append(b)
                    if not atom.dropped:
                        out.atoms.append(atom)
        # Synthesized sections.
        code_attrs = S_ATTR_PURE_INSTRUCTIONS | S_ATTR_SOME_INSTRUCTIONS
        self.text = self.out_section("__TEXT", "__text", code_attrs, 2)
        called = self.find_called_imports()
        for name in self.import_order():
            if name in called:
                self.imports[name].stub = len(self.stubs)
                self.stubs.append(self.imports[name])
        if self.args.unixthread and self.imports.get("_exit") and self.imports["_exit"].stub is None:
            self.imports["_exit"].stub = len(self.stubs)
            self.stubs.append(self.imports["_exit"])
        if self.stubs:
            st = self.out_section("__TEXT", "__picsymbolstub4", S_SYMBOL_STUBS | code_attrs, 2)
            st.synth_size = STUB_SIZE * len(self.stubs)
            st.reserved2 = STUB_SIZE
            la = self.out_section("__DATA", "__la_symbol_ptr", S_LAZY_SYMBOL_POINTERS, 2)
            la.synth_size = 4 * len(self.stubs)
            if not self.oldstyle:
                sh = self.out_section("__TEXT", "__stub_helper", code_attrs, 2)
                sh.synth_size = HELPER_HEADER_SIZE + HELPER_ENTRY_SIZE * len(self.stubs)
        if not self.oldstyle:
            self.nl_synth.append(self.imports["dyld_stub_binder"])
        if self.nl_synth or any(o.seg == "__DATA" and o.name == "__nl_symbol_ptr" for o in self.by_key.values()):
            nl = self.out_section("__DATA", "__nl_symbol_ptr", S_NON_LAZY_SYMBOL_POINTERS, 2)
            nl.synth_size = 4 * len(self.nl_synth)
        if not self.oldstyle:
            self.out_section("__DATA", "__data", 0, 2)   # holds the dyld private word
        if self.commons:
            self.out_section("__DATA", "__common", S_ZEROFILL, 2)
        self.order_sections()

    def order_sections(self):
        ordered = []
        for seg, order in (("__TEXT", TEXT_ORDER), ("__DATA", DATA_ORDER)):
            sects = [o for o in self.by_key.values() if o.seg == seg]
            rank = {n: i for i, n in enumerate(order)}
            sects.sort(key=lambda o: (o.zerofill, rank.get(o.name, len(order)),
                                      0 if o.name != "__common" else 1))
            ordered.extend(sects)
        self.sections = ordered
        for i, o in enumerate(ordered):
            o.number = i + 1

    def find_called_imports(self):
        called = set()
        for obj in self.objects:
            for sec in obj.sections:
                for r in sec.relocs:
                    if r.type in (ARM_RELOC_BR24, ARM_THUMB_RELOC_BR22) and r.extern:
                        s = obj.symbols[r.symbolnum]
                        if s.name in self.imports and s.kind == N_UNDF:
                            called.add(s.name)
        return called

    def plan_veneers(self):
        """Branches that cannot switch instruction set themselves get a veneer after the code."""
        for obj in self.objects:
            for sec in obj.sections:
                if sec.out is None:
                    continue
                for r in sec.relocs:
                    if r.type not in (ARM_RELOC_BR24, ARM_THUMB_RELOC_BR22):
                        continue
                    insn, p_obj = self.read_branch(sec, r)
                    tkey, thumb = self.branch_target(sec, r, insn, p_obj)
                    kind = self.veneer_kind(r.type, insn, thumb)
                    if kind and (kind, tkey) not in self.veneers:
                        self.veneers[(kind, tkey)] = len(self.veneer_list)
                        self.veneer_list.append((kind, tkey))
        self.veneer_size = 16 * len(self.veneer_list)

    def layout(self):
        # Load command sizes decide where __TEXT's contents start.
        ncmds, cmdsize = self.load_command_sizes()
        self.ncmds, self.sizeofcmds = ncmds, cmdsize
        addr = TEXT_ADDR + 28 + cmdsize
        start_size = 48 if self.args.unixthread else 0
        for seg in ("__TEXT", "__DATA"):
            if seg == "__DATA":
                self.text_end = addr
                addr = align_up(addr, PAGE)
                self.data_addr = addr
            for o in self.sections:
                if o.seg != seg:
                    continue
                a = 1 << o.align
                addr = align_up(addr, a)
                o.addr = addr
                if o is self.text and start_size:
                    self.start_addr = addr
                    addr += start_size
                if o.zerofill and o.name == "__common":
                    for name in sorted(self.commons):
                        size, al = self.commons[name]
                        addr = align_up(addr, 1 << al)
                        self.common_addr[name] = addr
                        addr += size
                for atom in o.atoms:
                    sec = atom.sec
                    m = 1 << sec.align
                    off = (atom.start - sec.addr) % m
                    while addr % m != off:
                        addr += 1
                    atom.new = addr
                    addr += atom.end - atom.start
                if o is self.text and self.veneer_list:
                    addr = align_up(addr, 4)
                    self.veneer_addr = addr
                    addr += self.veneer_size
                addr = align_up(addr, 4) if o.synth_size else addr
                o.synth_addr = addr
                addr += o.synth_size
                if o.name == "__data" and o.seg == "__DATA" and not self.oldstyle:
                    addr = align_up(addr, 4)
                    self.dyld_private = addr
                    addr += 4
                o.size = addr - o.addr
        self.laid_out = True
        self.data_end = addr
        self.data_file_end = max([o.addr + o.size for o in self.sections
                                  if o.seg == "__DATA" and not o.zerofill] + [self.data_addr])
        for o in self.sections:
            if not o.zerofill:
                o.data = bytearray(o.size)
        for o in self.sections:
            for atom in o.atoms:
                off = atom.new - o.addr
                o.data[off:off + atom.end - atom.start] = \
                    atom.sec.data[atom.start - atom.sec.addr:atom.end - atom.sec.addr]
        for obj in self.objects:
            for sec in obj.sections:
                for atom in sec.atoms:
                    if atom.dropped:
                        winner = self.defined[atom.redirect]
                        wsec = winner.obj.sections[winner.sect - 1]
                        atom.redirect = (wsec, winner.value)

    def map_addr(self, sec, addr):
        """The output address of object address addr inside input section sec."""
        if sec.out is None:
            raise LinkError("%s: reference into a section that is not linked" % sec.desc())
        i = bisect.bisect_right(sec.atom_starts, addr) - 1
        if i < 0:
            raise LinkError("%s: address 0x%x before the section" % (sec.desc(), addr))
        atom = sec.atoms[i]
        if atom.dropped:
            wsec, wvalue = atom.redirect
            return self.map_addr(wsec, wvalue) + (addr - atom.start)
        return atom.new + (addr - atom.start)

    def map_any(self, obj, addr):
        return self.map_addr(obj.section_of(addr), addr)

    # -- relocations ---------------------------------------------------------

    def location(self, sec, r):
        """(output buffer, offset, output address) of a relocated location, or None when dropped."""
        if r.address + 4 > sec.size or r.address < 0:
            raise LinkError("%s: relocation at 0x%x outside the section" % (sec.desc(), r.address))
        p_obj = sec.addr + r.address
        i = bisect.bisect_right(sec.atom_starts, p_obj) - 1
        atom = sec.atoms[i]
        if atom.dropped:
            return None
        addr = atom.new + (p_obj - atom.start)
        return sec.out, addr - sec.out.addr, addr

    def thumb_fix(self, obj, sec, target_obj, value_new, offset):
        """Pointers to Thumb functions carry bit 0, whether or not the object stored it."""
        if (sec.index, target_obj) in obj.thumb_starts and offset in (0, 1):
            return value_new | 1
        return value_new + offset

    def read_branch(self, sec, r):
        data = sec.data
        off = r.address
        if r.length != 2 or not r.pcrel or off + 4 > len(data):
            raise LinkError("%s: malformed branch relocation at 0x%x" % (sec.desc(), off))
        if r.type == ARM_RELOC_BR24:
            insn = struct.unpack_from("<I", data, off)[0]
        else:
            hw1, hw2 = struct.unpack_from("<HH", data, off)
            insn = (hw1, hw2)
        return insn, sec.addr + off

    @staticmethod
    def arm_branch_dest(insn, p):
        disp = sext(insn & 0xFFFFFF, 24) << 2
        if insn >> 28 == 0xF:
            disp |= ((insn >> 24) & 1) << 1
        return p + 8 + disp

    @staticmethod
    def thumb_branch_kind(insn):
        hw1, hw2 = insn
        if (hw1 & 0xF800) != 0xF000:
            return None
        k = hw2 & 0xD000
        return {0xD000: "bl", 0xC000: "blx", 0x9000: "b", 0x8000: "bcc"}.get(k)

    @staticmethod
    def thumb_branch_dest(insn, p):
        hw1, hw2 = insn
        kind = Linker.thumb_branch_kind(insn)
        s = (hw1 >> 10) & 1
        j1, j2 = (hw2 >> 13) & 1, (hw2 >> 11) & 1
        if kind == "bcc":
            imm = (s << 20) | (j2 << 19) | (j1 << 18) | ((hw1 & 0x3F) << 12) | ((hw2 & 0x7FF) << 1)
            return p + 4 + sext(imm, 21)
        i1, i2 = 1 - (j1 ^ s), 1 - (j2 ^ s)
        imm = (s << 24) | (i1 << 23) | (i2 << 22) | ((hw1 & 0x3FF) << 12) | ((hw2 & 0x7FF) << 1)
        base = (p + 4) & ~3 if kind == "blx" else p + 4
        return base + sext(imm, 25)

    def branch_target(self, sec, r, insn, p_obj):
        """The branch's destination as a Target (an import's is its stub)."""
        obj = sec.obj
        if r.type == ARM_RELOC_BR24:
            dest = self.arm_branch_dest(insn, p_obj)
            mode_thumb = insn >> 28 == 0xF
        else:
            if self.thumb_branch_kind(insn) is None:
                raise LinkError("%s: ARM_THUMB_RELOC_BR22 at 0x%x is not a 32-bit branch"
                                % (sec.desc(), r.address))
            dest = self.thumb_branch_dest(insn, p_obj)
            mode_thumb = self.thumb_branch_kind(insn) != "blx"
        if r.extern:
            s = obj.symbols[r.symbolnum]
            t = self.sym_target(s) if self.laid_out else None
            addend = dest if abs(dest) > 3 else 0
            if t is None:   # before layout: only the kind of target matters
                if s.name in self.imports and s.kind == N_UNDF:
                    return ("imp", s.name), False
                d = self.defined.get(s.name, s)
                return ("sym", d.obj.path, d.index), d.thumb
            if t.imp:
                stub = self.stub_addr(t.imp)
                return Target(addr=stub + addend), False
            return Target(addr=t.addr + addend, sym=t.sym), t.thumb
        if r.scattered:
            tsec = obj.section_of(r.value)
            base = r.value
        else:
            if not 1 <= r.symbolnum <= len(obj.sections):
                raise LinkError("%s: branch to missing section %d" % (sec.desc(), r.symbolnum))
            tsec = obj.sections[r.symbolnum - 1]
            base = dest
        thumb = mode_thumb
        if (tsec.index, base) in obj.thumb_starts:
            thumb = True
        elif any(s.kind == N_SECT and s.sect == tsec.index and s.value == base and not s.type & N_STAB
                 for s in obj.symbols):
            thumb = False
        if not self.laid_out:
            return ("loc", obj.path, tsec.index, dest), thumb
        return Target(addr=self.map_addr(tsec, base) + (dest - base)), thumb

    @staticmethod
    def veneer_kind(rtype, insn, thumb):
        if rtype == ARM_RELOC_BR24:
            cond = insn >> 28
            link = cond != 0xF and (insn >> 24) & 1
            if thumb and cond != 0xF and not (link and cond == 0xE):
                return "a2t"       # B or BLcc cannot switch to Thumb
            return None
        kind = Linker.thumb_branch_kind(insn)
        if not thumb and kind in ("b", "bcc"):
            return "t2a"           # b.w cannot switch to ARM
        return None

    def stub_addr(self, imp):
        return self.by_key[("__TEXT", "__picsymbolstub4")].synth_addr + STUB_SIZE * imp.stub

    @staticmethod
    def encode_arm_branch(insn, p, target, thumb):
        cond = insn >> 28
        disp = target - (p + 8)
        if thumb:   # BL becomes BLX; the H bit carries bit 1 of the displacement
            if disp & 1:
                raise LinkError("misaligned BLX target 0x%x" % target)
            return 0xFA000000 | (((disp >> 1) & 1) << 24) | ((disp >> 2) & 0xFFFFFF)
        if disp & 3:
            raise LinkError("misaligned ARM branch target 0x%x" % target)
        if not -(1 << 25) <= disp < (1 << 25):
            raise LinkError("ARM branch out of range")
        if cond == 0xF:  # BLX to ARM code becomes BL
            insn = 0xEB000000
        return (insn & 0xFF000000) | ((disp >> 2) & 0xFFFFFF)

    @staticmethod
    def encode_thumb_branch(insn, p, target, thumb):
        hw1, hw2 = insn
        kind = Linker.thumb_branch_kind(insn)
        if kind == "bcc":
            disp = target - (p + 4)
            if not -(1 << 20) <= disp < (1 << 20):
                raise LinkError("Thumb conditional branch out of range")
            s, j2, j1 = (disp >> 20) & 1, (disp >> 19) & 1, (disp >> 18) & 1
            hw1 = (hw1 & 0xFBC0) | (s << 10) | ((disp >> 12) & 0x3F)
            hw2 = (hw2 & 0xD000) | (j1 << 13) | (j2 << 11) | ((disp >> 1) & 0x7FF)
            return hw1, hw2
        if kind in ("bl", "blx"):
            kind = "bl" if thumb else "blx"
        if kind == "blx":
            disp = target - ((p + 4) & ~3)
            if disp & 3:
                raise LinkError("misaligned BLX target 0x%x" % target)
        else:
            disp = target - (p + 4)
        if not -(1 << 24) <= disp < (1 << 24):
            raise LinkError("Thumb branch out of range")
        s = (disp >> 24) & 1
        i1, i2 = (disp >> 23) & 1, (disp >> 22) & 1
        j1, j2 = 1 - (i1 ^ s), 1 - (i2 ^ s)
        hw1 = 0xF000 | (s << 10) | ((disp >> 12) & 0x3FF)
        top = {"bl": 0xD000, "blx": 0xC000, "b": 0x9000}[kind]
        hw2 = top | (j1 << 13) | (j2 << 11) | ((disp >> 1) & 0x7FF)
        return hw1, hw2

    def apply_branch(self, sec, r):
        loc = self.location(sec, r)
        if loc is None:
            return
        out, off, p = loc
        insn, p_obj = self.read_branch(sec, r)
        target, thumb = self.branch_target(sec, r, insn, p_obj)
        self.write_branch(out, off, p, r.type, insn, target.addr, thumb)

    def write_branch(self, out, off, p, rtype, insn, taddr, thumb):
        kind = self.veneer_kind(rtype, insn, thumb)
        if kind:
            idx = self.veneer_index(kind, taddr)
            taddr, thumb = self.veneer_addr + 16 * idx, kind == "t2a"
        if rtype == ARM_RELOC_BR24:
            struct.pack_into("<I", out.data, off, self.encode_arm_branch(insn, p, taddr & ~1, thumb))
        else:
            struct.pack_into("<HH", out.data, off, *self.encode_thumb_branch(insn, p, taddr & ~1, thumb))

    def veneer_index(self, kind, taddr):
        # Veneers were planned by target key; after layout they are keyed by address.
        key = (kind, taddr)
        if key not in self.veneer_targets:
            if not self.free_veneers:
                raise LinkError("internal error: unplanned veneer")
            self.veneer_targets[key] = self.free_veneers.pop(0)
        return self.veneer_targets[key]

    def apply_relocs(self):
        self.veneer_targets = {}
        self.free_veneers = list(range(len(self.veneer_list)))
        for obj in self.objects:
            for sec in obj.sections:
                if sec.out is None:
                    continue
                if sec.type == S_NON_LAZY_SYMBOL_POINTERS:
                    self.nl_section(sec)
                    continue
                for r in sec.relocs:
                    if r.type in (ARM_RELOC_BR24, ARM_THUMB_RELOC_BR22):
                        self.apply_branch(sec, r)
                    elif r.type == ARM_RELOC_VANILLA:
                        self.apply_vanilla(sec, r)
                    elif r.type in (ARM_RELOC_SECTDIFF, ARM_RELOC_LOCAL_SECTDIFF):
                        self.apply_sectdiff(sec, r)
                    elif r.type in (ARM_RELOC_HALF, ARM_RELOC_HALF_SECTDIFF):
                        self.apply_half(sec, r)
                    else:
                        raise LinkError("%s: relocation type %d at 0x%x is not supported"
                                        % (sec.desc(), r.type, r.address))

    def pointer_value(self, sec, r, c):
        """(value, import, addend, weak-def name) of a pointer-sized reference with content c."""
        obj = sec.obj
        if r.extern:
            if r.symbolnum >= len(obj.symbols):
                raise LinkError("%s: relocation names missing symbol %d" % (sec.desc(), r.symbolnum))
            s = obj.symbols[r.symbolnum]
            t = self.sym_target(s)
            if t.imp:
                return None, t.imp, c, None
            weak = self.weak_def(t)
            if t.thumb and c in (0, 1):
                return t.addr | 1, None, 0, weak
            return (t.addr + c) & 0xFFFFFFFF, None, c, weak
        if r.scattered:
            tsec = obj.section_of(r.value)
            return self.thumb_fix(obj, tsec, r.value, self.map_addr(tsec, r.value),
                                  c - r.value) & 0xFFFFFFFF, None, 0, None
        if not 1 <= r.symbolnum <= len(obj.sections):
            raise LinkError("%s: relocation to missing section %d" % (sec.desc(), r.symbolnum))
        return self.local_pointer(obj, obj.sections[r.symbolnum - 1], c), None, 0, None

    def local_pointer(self, obj, tsec, c):
        """The output value of a pointer that holds object address c inside section tsec."""
        base = c & ~1 if (tsec.index, c & ~1) in obj.thumb_starts else c
        return self.thumb_fix(obj, tsec, base, self.map_addr(tsec, base), c - base) & 0xFFFFFFFF

    def difference(self, obj, a, b, value, thumb_aware):
        """The output value of 'a - b + offset' (value in object space); code that adds the pc to
        such a difference to reach a Thumb function gets bit 0 set."""
        asec = obj.section_of(a)
        new_a, new_b = self.map_addr(asec, a), self.map_any(obj, b)
        offset = sext(value - (a - b), 32)
        if thumb_aware and (asec.index, a) in obj.thumb_starts:
            return ((new_a | 1) - new_b + (offset & ~1)) & 0xFFFFFFFF
        return (new_a - new_b + offset) & 0xFFFFFFFF

    def apply_vanilla(self, sec, r):
        if r.length != 2 or r.pcrel:
            raise LinkError("%s: ARM_RELOC_VANILLA of length %d%s at 0x%x is not supported"
                            % (sec.desc(), r.length, " pc-relative" if r.pcrel else "", r.address))
        loc = self.location(sec, r)
        if loc is None:
            return
        out, off, p = loc
        c = struct.unpack_from("<I", sec.data, r.address)[0]
        c = sext(c, 32) if r.extern else c
        value, imp, addend, weak = self.pointer_value(sec, r, c)
        self.store_pointer(out, off, p, value, imp, addend, weak)

    def store_pointer(self, out, off, p, value, imp, addend, weak=None, absolute=False):
        if imp is not None:
            if self.oldstyle:
                struct.pack_into("<I", out.data, off, addend & 0xFFFFFFFF)
                self.ext_relocs.append((p, imp))
            else:
                struct.pack_into("<I", out.data, off, 0)
                self.binds.append((p, imp, addend))
            return
        struct.pack_into("<I", out.data, off, value)
        if not absolute:
            self.rebases.append(p)
            if out.seg == "__TEXT":
                self.absolute_code = True
        if weak:
            name, base = weak
            self.weak_binds.append((p, name, sext(value - base, 32)))

    @staticmethod
    def weak_def(t):
        """(name, bound value) when t is an exported weak definition that others may override."""
        s = t.sym
        if s is not None and s.desc & N_WEAK_DEF and s.is_ext and not s.type & N_PEXT:
            return s.name, t.addr | (1 if t.thumb else 0)
        return None

    def apply_sectdiff(self, sec, r):
        if r.length != 2:
            raise LinkError("%s: SECTDIFF of length %d is not supported" % (sec.desc(), r.length))
        loc = self.location(sec, r)
        if loc is None:
            return
        out, off, _ = loc
        obj = sec.obj
        c = struct.unpack_from("<I", sec.data, r.address)[0]
        # In code, a difference is a literal pool entry that is added to the pc.
        v = self.difference(obj, r.value, r.pair.value, c,
                            bool(sec.flags & S_ATTR_SOME_INSTRUCTIONS))
        struct.pack_into("<I", out.data, off, v)

    @staticmethod
    def get_half(word, thumb):
        if thumb:
            hw1, hw2 = word & 0xFFFF, word >> 16
            return ((hw1 & 0xF) << 12) | (((hw1 >> 10) & 1) << 11) | (((hw2 >> 12) & 7) << 8) | (hw2 & 0xFF)
        return ((word >> 4) & 0xF000) | (word & 0xFFF)

    @staticmethod
    def set_half(word, thumb, v):
        v &= 0xFFFF
        if thumb:
            hw1, hw2 = word & 0xFFFF, word >> 16
            hw1 = (hw1 & 0xFBF0) | (v >> 12) | (((v >> 11) & 1) << 10)
            hw2 = (hw2 & 0x8F00) | (((v >> 8) & 7) << 12) | (v & 0xFF)
            return hw1 | (hw2 << 16)
        return (word & 0xFFF0F000) | ((v & 0xF000) << 4) | (v & 0xFFF)

    def apply_half(self, sec, r):
        loc = self.location(sec, r)
        if loc is None:
            return
        out, off, _ = loc
        obj = sec.obj
        movt, thumb = bool(r.length & 1), bool(r.length & 2)
        word = struct.unpack_from("<I", sec.data, r.address)[0]
        h, other = self.get_half(word, thumb), r.pair.address & 0xFFFF
        full = (h << 16 | other) if movt else (other << 16 | h)
        full = sext(full, 32)
        if r.type == ARM_RELOC_HALF_SECTDIFF:
            v = self.difference(obj, r.value, r.pair.value, full, True)
        else:
            self.absolute_code = True
            if r.extern:
                s = obj.symbols[r.symbolnum]
                if self.sym_target(s).imp:
                    raise LinkError("%s: movw/movt of the address of import %s is not supported"
                                    % (sec.desc(), s.name))
            v, _, _, _ = self.pointer_value(sec, r, full)
        struct.pack_into("<I", out.data, off, self.set_half(word, thumb, (v >> 16) if movt else v))

    def nl_section(self, sec):
        """Non-lazy pointers of an object: each slot points at the symbol its indirect entry names."""
        obj = sec.obj
        relocs = {r.address: r for r in sec.relocs}
        for i in range((sec.size) // 4):
            slot_obj = sec.addr + 4 * i
            atom = sec.atoms[bisect.bisect_right(sec.atom_starts, slot_obj) - 1]
            p = atom.new
            out = sec.out
            off = p - out.addr
            idx = sec.reserved1 + i
            if idx >= len(obj.indirect):
                raise LinkError("%s: non-lazy pointer without an indirect symbol" % sec.desc())
            ind = obj.indirect[idx]
            self.nl_slots[p] = None
            if ind & INDIRECT_SYMBOL_LOCAL:
                c = struct.unpack_from("<I", sec.data, 4 * i)[0]
                if 4 * i in relocs:
                    self.apply_vanilla(sec, relocs[4 * i])
                elif ind & INDIRECT_SYMBOL_ABS:
                    struct.pack_into("<I", out.data, off, c)
                else:
                    v = self.local_pointer(obj, obj.section_of(c & ~1), c)
                    self.store_pointer(out, off, p, v, None, 0)
                continue
            if ind >= len(obj.symbols):
                raise LinkError("%s: indirect symbol %d out of range" % (sec.desc(), ind))
            s = obj.symbols[ind]
            t = self.sym_target(s)
            if t.imp:
                self.nl_slots[p] = t.imp
                if self.oldstyle:
                    struct.pack_into("<I", out.data, off, 0)
                else:
                    self.store_pointer(out, off, p, None, t.imp, 0)
                continue
            self.store_pointer(out, off, p, t.addr | (1 if t.thumb else 0), None, 0, self.weak_def(t),
                               absolute=t.sym is not None and t.sym.kind == N_ABS)

    # -- synthesized code and pointers ---------------------------------------------

    def synthesize(self):
        stubs = self.by_key.get(("__TEXT", "__picsymbolstub4"))
        la = self.by_key.get(("__DATA", "__la_symbol_ptr"))
        helper = self.by_key.get(("__TEXT", "__stub_helper"))
        nl = self.by_key.get(("__DATA", "__nl_symbol_ptr"))
        # Lazy-bind stream first: the helper entries carry their offsets into it.
        self.lazy_stream = bytearray()
        lazy_offsets = []
        for i, imp in enumerate(self.stubs):
            lazy_offsets.append(len(self.lazy_stream))
            p = la.synth_addr + 4 * i
            s = self.lazy_stream
            s += bytes([BIND_OPCODE_SET_SEGMENT_AND_OFFSET_ULEB | SEG_DATA]) + uleb(p - self.data_addr)
            s += self.ordinal_op(imp.dylib.ordinal)
            s += bytes([BIND_OPCODE_SET_SYMBOL_TRAILING_FLAGS_IMM |
                        (BIND_SYMBOL_FLAGS_WEAK_IMPORT if imp.weak else 0)])
            s += imp.name.encode() + b"\0"
            s += bytes([BIND_OPCODE_DO_BIND, BIND_OPCODE_DONE])
        for i, imp in enumerate(self.stubs):
            sa = stubs.synth_addr + STUB_SIZE * i
            lp = la.synth_addr + 4 * i
            code = struct.pack("<4I", 0xE59FC004, 0xE08FC00C, 0xE59CF000,
                               (lp - (sa + 12)) & 0xFFFFFFFF)
            stubs.data[sa - stubs.addr:sa - stubs.addr + STUB_SIZE] = code
            if helper is not None:
                entry = helper.synth_addr + HELPER_HEADER_SIZE + HELPER_ENTRY_SIZE * i
                self.store_pointer(la, lp - la.addr, lp, entry, None, 0)
            else:
                struct.pack_into("<I", la.data, lp - la.addr, 0)
        if helper is not None:
            h = helper.synth_addr
            binder_slot = nl.synth_addr + 4 * self.nl_synth.index(self.imports["dyld_stub_binder"])
            code = struct.pack("<9I", 0xE52DC004, 0xE59FC010, 0xE08FC00C, 0xE52DC004,
                               0xE59FC008, 0xE08FC00C, 0xE59CF000,
                               (self.dyld_private - (h + 16)) & 0xFFFFFFFF,
                               (binder_slot - (h + 28)) & 0xFFFFFFFF)
            helper.data[h - helper.addr:h - helper.addr + len(code)] = code
            for i in range(len(self.stubs)):
                e = h + HELPER_HEADER_SIZE + HELPER_ENTRY_SIZE * i
                b = 0xEA000000 | (((h - (e + 12)) >> 2) & 0xFFFFFF)
                helper.data[e - helper.addr:e - helper.addr + 12] = struct.pack(
                    "<3I", 0xE59FC000, b, lazy_offsets[i])
        for i, imp in enumerate(self.nl_synth):
            p = nl.synth_addr + 4 * i
            self.nl_slots[p] = imp
            if not self.oldstyle:
                self.store_pointer(nl, p - nl.addr, p, None, imp, 0)
        if self.args.unixthread:
            self.write_start_routine()
        for i, (kind, _) in enumerate(self.veneer_list):
            v = self.veneer_addr + 16 * i
            target = next((t for (k, t), idx in self.veneer_targets.items() if idx == i), None)
            if target is None:
                continue
            off = v - self.text.addr
            # pack_into: a slice assignment of fewer bytes would shift every later veneer.
            if kind == "t2a":   # bx pc; nop; then ARM: b target; trap; trap
                b = 0xEA000000 | ((((target & ~1) - (v + 12)) >> 2) & 0xFFFFFF)
                struct.pack_into("<HHIII", self.text.data, off, 0x4778, 0x46C0, b, 0xE7FFDEFE, 0xE7FFDEFE)
            else:               # ldr ip, [pc, #4]; add ip, pc, ip; bx ip; .long target|1 - here
                struct.pack_into("<4I", self.text.data, off, 0xE59FC004, 0xE08FC00C, 0xE12FFF1C,
                                 ((target | 1) - (v + 12)) & 0xFFFFFFFF)

    def write_start_routine(self):
        """The start routine: main(argc, argv, envp, apple), then exit with its result."""
        a = self.start_addr
        words = [0xE59D0000,  # ldr r0, [sp]            argc
                 0xE28D1004,  # add r1, sp, #4          argv
                 0xE2804001,  # add r4, r0, #1
                 0xE0812104,  # add r2, r1, r4, lsl #2  envp = argv + argc + 1
                 0xE3CDD007,  # bic sp, sp, #7
                 0xE1A03002,  # mov r3, r2
                 0xE4934004,  # 1: ldr r4, [r3], #4
                 0xE3540000,  # cmp r4, #0
                 0x1AFFFFFC,  # bne 1b                  apple follows envp's NULL
                 0xEB000000,  # bl _main
                 0xEB000000,  # bl _exit
                 0xE7FFDEFE]  # trap: exit does not return
        off = a - self.text.addr
        self.text.data[off:off + 48] = struct.pack("<12I", *words)
        main = self.sym_target(self.defined[self.args.entry])
        self.write_branch(self.text, off + 36, a + 36, ARM_RELOC_BR24, 0xEB000000,
                          main.addr, main.thumb)
        ex = self.imports.get("_exit")
        if ex is not None:
            self.write_branch(self.text, off + 40, a + 40, ARM_RELOC_BR24, 0xEB000000,
                              self.stub_addr(ex), False)
        else:
            t = self.sym_target(self.defined["_exit"])
            self.write_branch(self.text, off + 40, a + 40, ARM_RELOC_BR24, 0xEB000000,
                              t.addr, t.thumb)

    @staticmethod
    def ordinal_op(ordinal):
        if ordinal <= 15:
            return bytes([BIND_OPCODE_SET_DYLIB_ORDINAL_IMM | ordinal])
        return bytes([BIND_OPCODE_SET_DYLIB_ORDINAL_ULEB]) + uleb(ordinal)

    # -- output ------------------------------------------------------------

    def seg_of(self, addr):
        if TEXT_ADDR <= addr < self.data_addr:
            return SEG_TEXT, addr - TEXT_ADDR
        return SEG_DATA, addr - self.data_addr

    def rebase_stream(self):
        s = bytearray([REBASE_OPCODE_SET_TYPE_IMM | 1])
        addrs = sorted(set(self.rebases))
        i = 0
        while i < len(addrs):
            j = i
            while j + 1 < len(addrs) and addrs[j + 1] == addrs[j] + 4 and \
                    self.seg_of(addrs[j + 1])[0] == self.seg_of(addrs[i])[0]:
                j += 1
            seg, off = self.seg_of(addrs[i])
            s += bytes([REBASE_OPCODE_SET_SEGMENT_AND_OFFSET_ULEB | seg]) + uleb(off)
            n = j - i + 1
            if n < 16:
                s.append(REBASE_OPCODE_DO_REBASE_IMM_TIMES | n)
            else:
                s += bytes([REBASE_OPCODE_DO_REBASE_ULEB_TIMES]) + uleb(n)
            i = j + 1
        s.append(BIND_OPCODE_DONE)
        return s

    def bind_stream(self, records, weak=False):
        s = bytearray()
        addend = 0
        for p, who, add in records:
            if not weak:
                s += self.ordinal_op(who.dylib.ordinal)
                name, flags = who.name, (BIND_SYMBOL_FLAGS_WEAK_IMPORT if who.weak else 0)
            else:
                name, flags = who, 0
            s += bytes([BIND_OPCODE_SET_SYMBOL_TRAILING_FLAGS_IMM | flags]) + name.encode() + b"\0"
            s.append(BIND_OPCODE_SET_TYPE_IMM | 1)
            if add != addend:
                s += bytes([BIND_OPCODE_SET_ADDEND_SLEB]) + sleb(add)
                addend = add
            seg, off = self.seg_of(p)
            s += bytes([BIND_OPCODE_SET_SEGMENT_AND_OFFSET_ULEB | seg]) + uleb(off)
            s.append(BIND_OPCODE_DO_BIND)
        if records:
            s.append(BIND_OPCODE_DONE)
        return s

    def load_command_sizes(self):
        n = 0
        size = 0
        for seg in ("__PAGEZERO", "__TEXT", "__DATA", "__LINKEDIT"):
            nsects = len([o for o in self.sections if o.seg == seg])
            size += 56 + 68 * nsects
            n += 1
        if not self.oldstyle:
            size += 48
            n += 1
        size += 24 + 80          # symtab, dysymtab
        size += 12 + align_up(len("/usr/lib/dyld") + 1, 4)
        size += 24 + 16          # uuid, version min
        size += 84 if self.args.unixthread else 24
        n += 6
        for lib in self.dylibs:
            size += 24 + align_up(len(lib.install) + 1, 4)
            n += 1
        return n, size

    def build_symtab(self):
        locals_, extdefs = [], []
        seen_local = set()
        for obj in self.objects:
            for s in obj.symbols:
                if s.type & N_STAB or s.kind not in (N_SECT, N_ABS):
                    continue
                sec = obj.sections[s.sect - 1] if s.kind == N_SECT else None
                if sec is not None and sec.out is None:
                    continue
                if s.is_ext and self.defined.get(s.name) is not s:
                    continue
                if not s.is_ext and (not s.name or s.name[0] in "lL"):
                    continue
                addr = self.map_addr(sec, s.value) if sec else s.value
                if sec is not None and sec.atoms[bisect.bisect_right(sec.atom_starts, s.value) - 1].dropped:
                    continue
                nsect = sec.out.number if sec else 0
                ntype = (N_SECT if sec else N_ABS)
                desc = s.desc & (N_ARM_THUMB_DEF | N_WEAK_DEF | 0x20)
                if s.is_ext and not s.type & N_PEXT:
                    extdefs.append((s.name, ntype | N_EXT, nsect, desc, addr))
                else:
                    key = (s.name, addr)
                    if key in seen_local:
                        continue
                    seen_local.add(key)
                    locals_.append((s.name, ntype | (N_PEXT if s.is_ext else 0), nsect, desc, addr))
        for name in sorted(self.commons):
            extdefs.append((name, N_SECT | N_EXT, self.by_key[("__DATA", "__common")].number, 0,
                            self.common_addr[name]))
        # Veneers get names of their own, so that disassemblers and crash reports can tell them.
        names = {self.stub_addr(imp): imp.name + "$stub" for imp in self.stubs}
        for e in extdefs + locals_:
            names.setdefault(e[4], e[0])
        for (kind, taddr), idx in sorted(self.veneer_targets.items(), key=lambda kv: kv[1]):
            target = names.get(taddr & ~1, "0x%x" % taddr)
            locals_.append(("%s$%s_veneer" % (target, "thumb_to_arm" if kind == "t2a" else "arm_to_thumb"),
                            N_SECT, self.text.number, N_ARM_THUMB_DEF if kind == "t2a" else 0,
                            self.veneer_addr + 16 * idx))
        first = self.sections[0].number if self.sections else 1
        extdefs.append(("__mh_execute_header", N_SECT | N_EXT, first, REFERENCED_DYNAMICALLY,
                        TEXT_ADDR))
        extdefs.sort(key=lambda e: e[0])
        undefs = []
        for name in sorted(self.imports):
            imp = self.imports[name]
            undefs.append((name, N_UNDF | N_EXT, 0,
                           (imp.dylib.ordinal << 8) | (N_WEAK_REF if imp.weak else 0), 0))
        allsyms = locals_ + extdefs + undefs
        for i, e in enumerate(undefs):
            self.imports[e[0]].sym_index = len(locals_) + len(extdefs) + i
        strtab = bytearray(b" \0")
        entries = bytearray()
        for name, ntype, nsect, desc, value in allsyms:
            strx = len(strtab)
            strtab += name.encode() + b"\0"
            entries += struct.pack("<IBBHI", strx, ntype, nsect, desc, value & 0xFFFFFFFF)
        while len(strtab) % 4:
            strtab.append(0)
        self.symcounts = (len(locals_), len(extdefs), len(undefs))
        return entries, strtab, len(allsyms)

    def indirect_table(self):
        table = []
        stubs = self.by_key.get(("__TEXT", "__picsymbolstub4"))
        nl = self.by_key.get(("__DATA", "__nl_symbol_ptr"))
        la = self.by_key.get(("__DATA", "__la_symbol_ptr"))
        if stubs is not None:
            stubs.reserved1 = len(table)
            table += [imp.sym_index for imp in self.stubs]
        if nl is not None:
            nl.reserved1 = len(table)
            for p in range(nl.addr, nl.addr + nl.size, 4):
                imp = self.nl_slots.get(p)
                table.append(imp.sym_index if imp is not None else INDIRECT_SYMBOL_LOCAL)
        if la is not None:
            la.reserved1 = len(table)
            table += [imp.sym_index for imp in self.stubs]
        return table

    def write(self):
        # __LINKEDIT contents.
        linkedit = bytearray()
        le_off = self.data_file_end - TEXT_ADDR
        le_off = align_up(le_off, PAGE)
        self.binds.sort(key=lambda b: (b[1].dylib.ordinal, b[1].name, b[0]))
        self.weak_binds.sort(key=lambda b: (b[1], b[0]))

        def put(blob):
            while len(linkedit) % 4:
                linkedit.append(0)
            start = le_off + len(linkedit)
            linkedit.extend(blob)
            return (start if blob else 0), len(blob)

        dyld = None
        if not self.oldstyle:
            r = put(self.rebase_stream())
            b = put(self.bind_stream(self.binds))
            w = put(self.bind_stream(self.weak_binds, weak=True))
            lz = put(self.lazy_stream)
            dyld = r + b + w + lz + (0, 0)
        entries, strtab, nsyms = self.build_symtab()
        ext = bytearray()
        if self.oldstyle:
            for p, imp in sorted(self.ext_relocs):
                ext += struct.pack("<II", p, imp.sym_index | (2 << 25) | (1 << 27))
        extoff, _ = put(ext)
        symoff, _ = put(entries)
        indirect = self.indirect_table()
        indoff, _ = put(struct.pack("<%dI" % len(indirect), *indirect))
        stroff, strsize = put(strtab)
        while len(linkedit) % 4:
            linkedit.append(0)

        cmds = bytearray()

        def segment(name, vmaddr, vmsize, fileoff, filesize, maxprot, initprot, sects):
            c = struct.pack("<II16s8I", LC_SEGMENT, 56 + 68 * len(sects), pad_name(name), vmaddr,
                            vmsize, fileoff, filesize, maxprot, initprot, len(sects), 0)
            for o in sects:
                c += struct.pack("<16s16s9I", pad_name(o.name), pad_name(o.seg), o.addr, o.size,
                                 0 if o.zerofill else o.addr - TEXT_ADDR, o.align, 0, 0, o.flags,
                                 o.reserved1, o.reserved2)
            cmds.extend(c)

        text_sects = [o for o in self.sections if o.seg == "__TEXT"]
        data_sects = [o for o in self.sections if o.seg == "__DATA"]
        text_size = align_up(self.text_end - TEXT_ADDR, PAGE)
        data_vmsize = align_up(self.data_end - self.data_addr, PAGE)
        data_filesize = align_up(self.data_file_end - self.data_addr, PAGE) if data_sects else 0
        segment("__PAGEZERO", 0, TEXT_ADDR, 0, 0, 0, 0, [])
        segment("__TEXT", TEXT_ADDR, text_size, 0, text_size, 5, 5, text_sects)
        segment("__DATA", self.data_addr, data_vmsize, self.data_addr - TEXT_ADDR, data_filesize,
                3, 3, data_sects)
        le_vmaddr = self.data_addr + data_vmsize
        segment("__LINKEDIT", le_vmaddr, align_up(len(linkedit), PAGE), le_off, len(linkedit),
                1, 1, [])
        if dyld is not None:
            cmds.extend(struct.pack("<12I", LC_DYLD_INFO_ONLY, 48, *dyld))
        cmds.extend(struct.pack("<6I", LC_SYMTAB, 24, symoff, nsyms, stroff, strsize))
        nloc, next_, nund = self.symcounts
        cmds.extend(struct.pack("<20I", LC_DYSYMTAB, 80, 0, nloc, nloc, next_, nloc + next_, nund,
                                0, 0, 0, 0, 0, 0, indoff if indirect else 0, len(indirect),
                                extoff if ext else 0, len(ext) // 8, 0, 0))
        dl = b"/usr/lib/dyld\0"
        dl = dl.ljust(align_up(len(dl), 4), b"\0")
        cmds.extend(struct.pack("<3I", LC_LOAD_DYLINKER, 12 + len(dl), 12) + dl)
        uuid_at = len(cmds) + 8
        cmds.extend(struct.pack("<2I", LC_UUID, 24) + bytes(16))
        cmds.extend(struct.pack("<4I", LC_VERSION_MIN_IPHONEOS, 16,
                                parse_version(self.args.ios_version_min),
                                parse_version(self.args.sdk_version)))
        main = self.sym_target(self.defined[self.args.entry])
        if self.args.unixthread:
            regs = [0] * 15 + [self.start_addr, 0x10]   # pc, then cpsr (user mode, ARM state)
            cmds.extend(struct.pack("<4I17I", LC_UNIXTHREAD, 84, 1, 17, *regs))
        else:
            entryoff = (main.addr - TEXT_ADDR) | (1 if main.thumb else 0)
            cmds.extend(struct.pack("<IIQQ", LC_MAIN, 24, entryoff, 0))
        for lib in self.dylibs:
            name = lib.install.encode() + b"\0"
            name = name.ljust(align_up(len(name), 4), b"\0")
            cmds.extend(struct.pack("<6I", LC_LOAD_DYLIB, 24 + len(name), 24, 2, lib.current,
                                    lib.compat) + name)
        if len(cmds) != self.sizeofcmds:
            raise LinkError("internal error: load commands are %d bytes, planned %d"
                            % (len(cmds), self.sizeofcmds))
        flags = MH_NOUNDEFS | MH_DYLDLINK | MH_TWOLEVEL
        if not self.oldstyle and not self.absolute_code:
            flags |= MH_PIE
        if self.has_weak_defs:
            flags |= MH_WEAK_DEFINES
        if self.weak_binds:
            flags |= MH_BINDS_TO_WEAK
        header = struct.pack("<7I", MH_MAGIC, CPU_TYPE_ARM, ARCHES[self.args.arch], MH_EXECUTE,
                             self.ncmds, len(cmds), flags)
        image = bytearray(le_off + len(linkedit))
        image[0:len(header)] = header
        image[28:28 + len(cmds)] = cmds
        for o in self.sections:
            if not o.zerofill:
                if len(o.data) != o.size:
                    raise LinkError("internal error: %s,%s holds %d bytes, planned %d"
                                    % (o.seg, o.name, len(o.data), o.size))
                off = o.addr - TEXT_ADDR
                image[off:off + o.size] = o.data
        image[le_off:] = linkedit
        import hashlib  # here: its import is a tenth of a small link's time
        digest = bytearray(hashlib.md5(image).digest())
        digest[6] = (digest[6] & 0x0F) | 0x30
        digest[8] = (digest[8] & 0x3F) | 0x80
        image[28 + uuid_at:28 + uuid_at + 16] = digest
        return bytes(image)

    def link(self):
        self.resolve_symbols()
        self.build_atoms()
        self.plan_veneers()
        self.layout()
        self.nl_slots = {}
        self.apply_relocs()
        self.synthesize()
        return self.write()


# ---------------------------------------------------------------------------

def write_fat(out, inputs):
    slices = []
    for path in inputs:
        with open(path, "rb") as f:
            data = f.read()
        if len(data) < 28 or struct.unpack_from("<I", data)[0] != MH_MAGIC:
            raise LinkError("%s: not a thin 32-bit Mach-O file" % path)
        cputype, subtype = struct.unpack_from("<II", data, 4)
        if any(s[1] == subtype for s in slices):
            raise LinkError("%s: a slice for %s is already present" % (path, ARCH_NAMES.get(subtype)))
        slices.append((cputype, subtype, data))
    header = struct.pack(">II", FAT_MAGIC, len(slices))
    offset = align_up(8 + 20 * len(slices), PAGE)
    body = bytearray()
    for cputype, subtype, data in slices:
        header += struct.pack(">5I", cputype, subtype, offset + len(body), len(data), 12)
        body += data
        body += bytes(align_up(len(body), PAGE) - len(body))
    with open(out, "wb") as f:
        f.write(header.ljust(offset, b"\0") + body)


class Options:
    output = arch = None
    exports = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "runtime")
    entry = "_main"
    unixthread = oldstyle = fat = False
    ios_version_min = "5.0"
    sdk_version = "5.1"

    def __init__(self):
        self.inputs = []


USAGE = ("usage: vhld.py -o OUTPUT [-arch ARCH] [-exports DIR] [-e ENTRY] [-unixthread] [-oldstyle]\n"
         "                [-ios-version-min V] [-sdk-version V] [-fat] INPUT...")
VALUED = {"-o": "output", "-arch": "arch", "-exports": "exports", "-e": "entry",
          "-ios-version-min": "ios_version_min", "-sdk-version": "sdk_version"}
FLAGS = {"-unixthread": "unixthread", "-oldstyle": "oldstyle", "-fat": "fat"}


def parse_args(argv):
    """The options of argv, or None after printing what is wrong (read by hand: argparse's
    import took a fifth of a small link's time, and the build links well over a thousand)."""
    o = Options()
    i = 0
    while i < len(argv):
        a = argv[i]
        if a in ("-h", "--help"):
            print(USAGE)
            sys.exit(0)
        if a in VALUED:
            if i + 1 >= len(argv):
                print(USAGE + "\nvhld.py: error: %s wants a value" % a, file=sys.stderr)
                return None
            setattr(o, VALUED[a], argv[i + 1])
            i += 2
            continue
        if a in FLAGS:
            setattr(o, FLAGS[a], True)
        elif a.startswith("-") and a != "-":
            print(USAGE + "\nvhld.py: error: unknown option " + a, file=sys.stderr)
            return None
        else:
            o.inputs.append(a)
        i += 1
    if o.output is None or not o.inputs:
        print(USAGE + "\nvhld.py: error: -o and at least one input are required", file=sys.stderr)
        return None
    if o.arch is not None and o.arch not in ARCHES:
        print(USAGE + "\nvhld.py: error: -arch must be one of " + ", ".join(sorted(ARCHES)), file=sys.stderr)
        return None
    return o


def main(argv):
    args = parse_args(argv)
    if args is None:
        return 2
    try:
        if args.fat:
            write_fat(args.output, args.inputs)
            return 0
        linker = Linker(args, load_exports(args.exports))
        for path in args.inputs:
            linker.add_object(path)
        image = linker.link()
        tmp = args.output + ".tmp"
        with open(tmp, "wb") as f:
            f.write(image)
        os.chmod(tmp, 0o755)
        os.replace(tmp, args.output)
    except LinkError as e:
        print("vhld: error: %s" % e, file=sys.stderr)
        return 1
    except (struct.error, IndexError, KeyError, ValueError) as e:
        # Inputs the checks above did not foresee still end in one clear line.
        print("vhld: error: cannot link this input (%s: %s)" % (type(e).__name__, e), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
