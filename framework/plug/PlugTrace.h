#pragma once
// The framework's trace sink: operations write trace records (operation name, line, format,
// arguments) to one sink, which discards them in this build; there is no log of our own.

#if defined(__GNUC__) || defined(__clang__)
#define KV_PRINTF_LIKE(fmtIdx, firstArg) __attribute__((format(printf, fmtIdx, firstArg)))
#else
#define KV_PRINTF_LIKE(fmtIdx, firstArg)
#endif

// Discards the record; the format is checked by the compiler so that records stay well formed
// should a real sink be added later.
inline void TraceRecord(const char* /*operation*/, int /*line*/, const char* /*format*/, ...)
    KV_PRINTF_LIKE(3, 4);
inline void TraceRecord(const char*, int, const char*, ...) {}

#define KV_TRACE(op, ...) TraceRecord(op, __LINE__, __VA_ARGS__)
