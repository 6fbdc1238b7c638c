# Sourced: 32-bit Windows programs on this 64-bit-only kernel. Debian's 32-bit Wine runs
# under qemu user emulation, inside a win64 prefix whose 64-bit side is the native wine64
# (old-style WoW64, as a 32-bit installer runs on 64-bit Windows). Nothing is installed
# system-wide but the i386 package lists; the packages are unpacked into build/i386/root.
#   wow32_ready   prepares the root and the prefix build/wine-i386 (cached), sets WOW_WINE64
I386="$ROOT/build/i386"
WOW_ROOT="$I386/root"
WOW_WINE64="$WOW_ROOT/usr/lib/wine/wine64"
WOW_PACKAGES="qemu-user-static libwine:i386 wine32:i386 libc6:i386 libgcc-s1:i386 gcc-12-base:i386 \
zlib1g:i386 libfreetype6:i386 libpng16-16:i386 libbrotli1:i386 libfontconfig1:i386 libexpat1:i386 \
libx11-6:i386 libxau6:i386 libxcb1:i386 libxdmcp6:i386 libbsd0:i386 libmd0:i386 libxext6:i386 \
libxrender1:i386 libxcursor1:i386 libxfixes3:i386 libxi6:i386 libxinerama1:i386 libxrandr2:i386 \
libxcomposite1:i386 libxkbcommon0:i386"

wow32_root() {
  [ -f "$I386/root.done" ] && return 0
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386 && apt-get update -qq || return 1
  fi
  rm -rf "$I386/debs" "$WOW_ROOT"
  mkdir -p "$I386/debs" "$WOW_ROOT"
  # shellcheck disable=SC2086
  (cd "$I386/debs" && apt-get download -qq $WOW_PACKAGES 2>/dev/null) || return 1
  for deb in "$I386"/debs/*.deb; do dpkg-deb -x "$deb" "$WOW_ROOT" || return 1; done
  # Wine starts a 32-bit program as <folder of wine64>/wine: a script that runs the real
  # 32-bit loader under qemu. wine64 is a copy of the native loader, started from here.
  mv "$WOW_ROOT/usr/lib/wine/wine" "$WOW_ROOT/usr/lib/wine/wine.real"
  cat > "$WOW_ROOT/usr/lib/wine/wine" <<SCRIPT
#!/bin/sh
exec "$WOW_ROOT/usr/bin/qemu-i386-static" -L "$WOW_ROOT" -0 "\$0" "$WOW_ROOT/usr/lib/wine/wine.real" "\$@"
SCRIPT
  chmod +x "$WOW_ROOT/usr/lib/wine/wine"
  cp /usr/lib/wine/wine64 "$WOW_WINE64"
  # The copied loader finds its unix libraries relative to itself; its PE folder holds
  # the i386 DLLs too, so that wineboot fills syswow64.
  mkdir -p "$WOW_ROOT/usr/lib/x86_64-linux-gnu/wine"
  for d in x86_64-unix x86_64-windows; do
    ln -sfn "/usr/lib/x86_64-linux-gnu/wine/$d" "$WOW_ROOT/usr/lib/x86_64-linux-gnu/wine/$d"
  done
  ln -sfn "$WOW_ROOT/usr/lib/i386-linux-gnu/wine/i386-windows" "$WOW_ROOT/usr/lib/x86_64-linux-gnu/wine/i386-windows"
  # What libwine's post-install step does: zlib1.dll marked as a Wine builtin.
  in=/usr/i686-w64-mingw32/lib/zlib1.dll
  out="$WOW_ROOT/usr/lib/i386-linux-gnu/wine/i386-windows/zlib1.dll"
  { head -c 64 "$in"; printf "Wine builtin DLL"; printf '\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0'; tail -c +97 "$in"; } > "$out"
  # The emulated loader finds FreeType through the root's own library cache.
  mkdir -p "$WOW_ROOT/etc"
  printf '/lib/i386-linux-gnu\n/usr/lib/i386-linux-gnu\n' > "$WOW_ROOT/etc/ld.so.conf"
  ldconfig -r "$WOW_ROOT" || return 1
  touch "$I386/root.done"
}

wow32_ready() {
  wow32_root || { echo "could not prepare the 32-bit Wine root in $WOW_ROOT" >&2; return 1; }
  export WINEPREFIX="$ROOT/build/wine-i386" WINELOADERNOEXEC=1 WINEDEBUG="${WINEDEBUG:--all}"
  export WINEDLLOVERRIDES="mscoree,mshtml="
  [ -f "$WINEPREFIX/system.reg" ] && [ -f "$WINEPREFIX/drive_c/windows/syswow64/kernel32.dll" ] && return 0
  rm -rf "$WINEPREFIX"
  "$WOW_WINE64" wineboot -i >/dev/null 2>&1
  "$WOW_WINE64" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
  /usr/lib/wine/wineserver -w
  [ -f "$WINEPREFIX/drive_c/windows/syswow64/kernel32.dll" ]
}
