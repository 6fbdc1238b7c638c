# Sourced by the scripts that run Windows programs: the Wine loader and a
# private prefix per purpose under build/ (never ~/.wine).
# Usage: WINE_PREFIX_NAME=<name>; . tools/wine-env.sh   (default name: wine-test)
# (POSIX sh passes no arguments to a sourced file, so the name comes in a variable.)
ROOT=$(cd "$(dirname "$0")/.." && pwd)
WINE=/usr/lib/wine/wine64
export WINEPREFIX="$ROOT/build/${WINE_PREFIX_NAME:-wine-test}"
export WINEDEBUG="${WINEDEBUG:--all}"
# No Mono/Gecko download prompts in a fresh prefix.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
wine_prefix_ready() {
  [ -f "$WINEPREFIX/system.reg" ] && return 0
  mkdir -p "$WINEPREFIX"
  "$WINE" wineboot -i >/dev/null 2>&1
  # A crashing test must fail, not wait for someone to close winedbg's window.
  "$WINE" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
  WINEPREFIX="$WINEPREFIX" /usr/lib/wine/wineserver -w
}
