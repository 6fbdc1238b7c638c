# Sourced by the demo: a few image editors "installed" in the demo prefix, registered
# the way their setups do it, so that the installer has real folders to discover.
demo_seed() {
  C="$WINEPREFIX/drive_c"
  # Each run starts before any install: no plug-in from an earlier run.
  find "$C/Program Files" "$C/Program Files (x86)" -type d -name Quillane -path '*/Plug*' \
    -exec rm -rf {} + 2>/dev/null
  mkdir -p "$C/Program Files/Quillane/Plug-Ins" \
           "$C/Program Files/Adobe/Adobe Photoshop 2024/Plug-ins" \
           "$C/Program Files (x86)/Adobe/Adobe Photoshop CS6/Plug-ins" \
           "$C/Program Files/Corel/PaintShop Pro 2023/Plugins" \
           "$C/Program Files (x86)/Adobe/Fireworks CS6/Plug-ins"
  reg() { "$WINE" reg add "$@" /f >/dev/null 2>&1; }
  reg 'HKCU\Software\Quillane\Vellucent' /v PluginFolder /d 'C:\Program Files\Quillane\Plug-Ins'
  reg 'HKLM\Software\Adobe\Photoshop\180.0' /v PluginPath /d 'C:\Program Files\Adobe\Adobe Photoshop 2024\Plug-ins' /reg:64
  reg 'HKLM\Software\Adobe\Photoshop\60.0' /v PluginPath /d 'C:\Program Files (x86)\Adobe\Adobe Photoshop CS6\Plug-ins' /reg:32
  reg 'HKCU\Software\Corel\PaintShop Pro\25\Plugins' /v Directory1 /d 'C:\Program Files\Corel\PaintShop Pro 2023\Plugins'
  reg 'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths\fireworks.exe' /ve \
      /d '"C:\Program Files (x86)\Adobe\Fireworks CS6\Fireworks.exe"' /reg:32
}
