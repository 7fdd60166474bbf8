# Sourced by the scripts that build with clang: cmake options that link with lld when it is
# there (the sanitizers' large test programs link in a third of the GNU linker's time), none
# otherwise.
kv_clang_linker=()
if command -v ld.lld >/dev/null 2>&1; then
  kv_clang_linker=(-DCMAKE_EXE_LINKER_FLAGS=-fuse-ld=lld -DCMAKE_SHARED_LINKER_FLAGS=-fuse-ld=lld
                   -DCMAKE_MODULE_LINKER_FLAGS=-fuse-ld=lld)
fi
