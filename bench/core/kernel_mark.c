/* Integer workload, compiled for the guest and for the host: each iteration searches, reverses and
   sorts a linked list, multiplies two small matrices, runs a number-scanning state machine over a
   text, and folds every result into a CRC-16. The list links by index, so its layout is the same
   with 32-bit and 64-bit pointers. Everything lives in the caller's work area of MARK_WORK_WORDS
   words, which the workload fills from the seed itself. The guest runs these bytes as raw code:
   kernel_mark comes first, every helper is inlined, and nothing goes in a data section (no string
   literals, no tables). */
typedef unsigned int u32;
typedef unsigned short u16;
typedef unsigned char u8;

#define MARK_WORK_WORDS 1024
#define MARK_INLINE static inline __attribute__((always_inline))

enum { LIST_N = 64, MAT_N = 8, TEXT_N = 128, NIL = 0xFFFFFFFFu };
/* Layout in words: list nodes (key, value, next) | matrices A, B, C | the text's bytes | head. */
enum {
  W_LIST = 0,
  W_A = W_LIST + 3 * LIST_N,
  W_B = W_A + MAT_N * MAT_N,
  W_C = W_B + MAT_N * MAT_N,
  W_TEXT = W_C + MAT_N * MAT_N,
  W_HEAD = W_TEXT + TEXT_N / 4,
  W_END = W_HEAD + 1
};
typedef char mark_fits[W_END <= MARK_WORK_WORDS ? 1 : -1];

MARK_INLINE u32 next_random(u32* s) {
  *s = *s * 1103515245u + 12345u;
  return *s >> 8;
}

MARK_INLINE u16 crc_u8(u32 b, u16 crc) {
  crc ^= (u16)(b & 0xFF);
  for (int i = 0; i < 8; i++) crc = (crc & 1) ? (u16)((crc >> 1) ^ 0xA001) : (u16)(crc >> 1);
  return crc;
}

MARK_INLINE u16 crc_u32(u32 v, u16 crc) {
  crc = crc_u8(v, crc);
  crc = crc_u8(v >> 8, crc);
  crc = crc_u8(v >> 16, crc);
  return crc_u8(v >> 24, crc);
}

/* A text character from a random number: digits mostly, then '.', 'e', '-', 'x', ',' and ' ',
   picked from two packed words (a switch here would become a table in a data section). */
MARK_INLINE u8 text_char(u32 r) {
  u32 k = r % 16;
  if (k < 10) return (u8)('0' + k);
  k -= 10;
  u32 packed = k < 4 ? ('.' | 'e' << 8 | '-' << 16 | (u32)'x' << 24) : (',' | ' ' << 8);
  return (u8)(packed >> (8 * (k & 3)));
}

MARK_INLINE u32* node(u32* w, u32 i) { return w + W_LIST + 3 * i; }

/* Sums the values whose key's low bits match, then reverses the list in place. */
MARK_INLINE u32 list_find_reverse(u32* w, u32 want) {
  u32 sum = 0, prev = NIL, at = w[W_HEAD];
  while (at != NIL) {
    u32* n = node(w, at);
    if ((n[0] & 7) == want) sum += n[1];
    u32 next = n[2];
    n[2] = prev;
    prev = at;
    at = next;
  }
  w[W_HEAD] = prev;
  return sum;
}

/* Insertion sort by key (ties by value), keeping the list's own nodes; returns a checksum of the
   sorted order. */
MARK_INLINE u32 list_sort(u32* w) {
  u32 sorted = NIL, at = w[W_HEAD];
  while (at != NIL) {
    u32* n = node(w, at);
    u32 next = n[2];
    u32 *link = &sorted;
    while (*link != NIL) {
      u32* m = node(w, *link);
      if (m[0] > n[0] || (m[0] == n[0] && m[1] > n[1])) break;
      link = &m[2];
    }
    n[2] = *link;
    *link = at;
    at = next;
  }
  w[W_HEAD] = sorted;
  u32 check = 0, pos = 0;
  for (at = sorted; at != NIL; at = node(w, at)[2]) check += (at ^ pos++) * 31u;
  return check;
}

/* C = A * B, then A takes C's low bits back so the next iteration differs; returns C's sum. */
MARK_INLINE u32 matrix_step(u32* w) {
  u32 *a = w + W_A, *b = w + W_B, *c = w + W_C, sum = 0;
  for (u32 i = 0; i < MAT_N; i++)
    for (u32 j = 0; j < MAT_N; j++) {
      u32 acc = 0;
      for (u32 k = 0; k < MAT_N; k++) acc += a[i * MAT_N + k] * b[k * MAT_N + j];
      c[i * MAT_N + j] = acc;
      sum += acc ^ (acc >> 13);
    }
  for (u32 i = 0; i < MAT_N * MAT_N; i++) a[i] = (a[i] + (c[i] >> 7)) & 0xFFF;
  return sum;
}

/* Scans the text for numbers: integers, decimals, exponents and hex, separated by ',' or ' '.
   Returns the counts of each kind and of invalid tokens, packed in bytes. */
enum { S_START, S_SIGN, S_INT, S_ZERO, S_HEX, S_FRAC, S_EXP, S_EXP_SIGN, S_EXP_INT, S_INVALID };
MARK_INLINE u32 scan_numbers(const u8* text) {
  u32 counts = 0, state = S_START;
  for (u32 i = 0; i <= TEXT_N; i++) {
    u32 c = i < TEXT_N ? text[i] : ' ';
    u32 digit = c >= '0' && c <= '9';
    if (c == ',' || c == ' ') {
      if (state == S_INT || state == S_ZERO) counts += 1;
      else if (state == S_FRAC) counts += 1u << 8;
      else if (state == S_EXP_INT) counts += 1u << 16;
      else if (state == S_HEX) counts += 1u << 24;
      else if (state != S_START) counts += 0x01010101u;
      state = S_START;
      continue;
    }
    switch (state) {
      case S_START:
        state = c == '-' ? S_SIGN : c == '0' ? S_ZERO : digit ? S_INT : S_INVALID;
        break;
      case S_SIGN:
        state = c == '0' ? S_ZERO : digit ? S_INT : S_INVALID;
        break;
      case S_ZERO:
        state = c == 'x' ? S_HEX : c == '.' ? S_FRAC : digit ? S_INT : S_INVALID;
        break;
      case S_INT:
        state = c == '.' ? S_FRAC : c == 'e' ? S_EXP : digit ? S_INT : S_INVALID;
        break;
      case S_HEX:
        state = digit || c == 'e' ? S_HEX : S_INVALID;
        break;
      case S_FRAC:
        state = c == 'e' ? S_EXP : digit ? S_FRAC : S_INVALID;
        break;
      case S_EXP:
        state = c == '-' ? S_EXP_SIGN : digit ? S_EXP_INT : S_INVALID;
        break;
      case S_EXP_SIGN:
      case S_EXP_INT:
        state = digit ? S_EXP_INT : S_INVALID;
        break;
      default:
        break;
    }
  }
  return counts;
}

u32 kernel_mark(u32* w, u32 seed, u32 iterations) {
  u32 s = seed;
  for (u32 i = 0; i < LIST_N; i++) {
    u32* n = node(w, i);
    n[0] = next_random(&s) & 0x3FF;
    n[1] = next_random(&s) & 0xFFFF;
    n[2] = i + 1 < LIST_N ? i + 1 : NIL;
  }
  w[W_HEAD] = 0;
  for (u32 i = 0; i < MAT_N * MAT_N; i++) {
    w[W_A + i] = next_random(&s) & 0xFFF;
    w[W_B + i] = next_random(&s) & 0xFFF;
  }
  u8* text = (u8*)(w + W_TEXT);
  for (u32 i = 0; i < TEXT_N; i++) text[i] = text_char(next_random(&s));

  u16 crc = 0;
  for (u32 it = 0; it < iterations; it++) {
    crc = crc_u32(list_find_reverse(w, it & 7), crc);
    crc = crc_u32(list_sort(w), crc);
    crc = crc_u32(matrix_step(w), crc);
    crc = crc_u32(scan_numbers(text), crc);
    /* Each iteration changes one key and one character, so no two see the same input. */
    node(w, it % LIST_N)[0] ^= crc & 0x3FF;
    text[(it * 7) % TEXT_N] = text_char(crc ^ it);
  }
  return crc;
}
