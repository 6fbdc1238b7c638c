#!/bin/sh
# Makes the installer's art into res/art/ with Debian's ImageMagick and DejaVu fonts.
# The results are committed, so a build needs neither; run this only to change the art.
# Button, badge and photo pictures must hold no pure white (the skin draws white as
# transparent), so every picture ends with white turned into #FEFEFE.
set -eu
cd "$(dirname "$0")/../res/art"
IM=/usr/bin/convert
BOLD=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
SANS=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT

PANEL_TOP='#F4F6F9'
PANEL_BOTTOM='#E1E6EE'
STRIP='#2F3B4C'

bmp() { # <in> <out.bmp>: 24-bit BMP without pure white
  $IM "$1" -alpha off -fill '#FEFEFE' -opaque '#FFFFFF' -type TrueColor "BMP3:$2"
}

# The photo: an evening landscape in a light mat with a thin dark edge (227 x 198).
$IM -size 215x186 gradient:'#F6B26B-#5D84C9' \
  -fill '#FFE3A3' -draw 'circle 150,62 150,44' \
  -fill '#8FB3D9' -draw 'polygon 0,120 40,88 85,112 130,76 175,104 215,84 215,186 0,186' \
  -fill '#3F6F8E' -draw 'polygon 0,150 55,118 100,140 150,112 215,138 215,186 0,186' \
  -fill '#2E5148' -draw 'polygon 0,170 70,150 120,166 180,146 215,160 215,186 0,186' \
  -fill '#F7E9C8' -draw 'ellipse 60,100 18,3 0,360' "$TMP/scene.png"
$IM -size 227x198 xc:'#9AA3AE' -fill '#FBF8F1' -draw 'rectangle 1,1 225,196' \
  "$TMP/scene.png" -geometry +6+6 -composite "$TMP/photo.png"
bmp "$TMP/photo.png" bitmap213.bmp

# Background (500 x 292): light panel, the photo muted in its frame, title, dark strip.
$IM "$TMP/photo.png" -modulate 112,25 -fill '#E9EDF2' -colorize 35% "$TMP/muted.png"
$IM -size 500x262 gradient:"$PANEL_TOP-$PANEL_BOTTOM" \
  -size 500x30 xc:"$STRIP" -append \
  -fill '#4A5A70' -draw 'line 0,262 499,262' \
  -fill '#C9D1DC' -draw 'line 246,30 246,196' \
  "$TMP/muted.png" -geometry +6+6 -composite \
  -font "$BOLD" -pointsize 27 -fill '#2B3A4E' -annotate +258+66 'Vellucent' \
  -font "$SANS" -pointsize 11 -fill '#5A6878' -annotate +259+84 'filter plug-in for image editors' \
  "$TMP/background.png"
bmp "$TMP/background.png" bitmap222.bmp

# Image buttons on the dark strip: gradient face, darker edge, corners in the strip colour.
button() { # <width> <top> <bottom> <edge> <text> <out>
  $IM -size "$1x19" gradient:"$2-$3" -fill none -stroke "$4" -draw "rectangle 0,0 $(($1 - 1)),18" \
    -stroke none -fill "$STRIP" -draw "point 0,0" -draw "point $(($1 - 1)),0" \
    -draw "point 0,18" -draw "point $(($1 - 1)),18" \
    -font "$BOLD" -pointsize 9 -fill '#F4F6F8' -gravity center -annotate +0+0 "$5" "$TMP/button.png"
  bmp "$TMP/button.png" "$6"
}
button 58 '#7A8597' '#566173' '#3A4352' CANCEL bitmap203.bmp
button 60 '#49A86B' '#2E7D4B' '#1F5A35' INSTALL bitmap219.bmp
button 60 '#4A93D1' '#2C6DA6' '#1E4F7A' FINISH bitmap220.bmp

# Badges on the light panel: green 32, orange 64.
badge() { # <fill> <edge> <text> <out>
  $IM -size 20x19 xc:"$1" -fill none -stroke "$2" -draw 'rectangle 0,0 19,18' \
    -stroke none -fill '#EBEFF4' -draw 'point 0,0' -draw 'point 19,0' -draw 'point 0,18' -draw 'point 19,18' \
    -font "$BOLD" -pointsize 9 -fill '#FAFAF6' -gravity center -annotate +0+0 "$3" "$TMP/badge.png"
  bmp "$TMP/badge.png" "$4"
}
badge '#3C9A5F' '#24673D' 32 bitmap224.bmp
badge '#E08A2E' '#A35F16' 64 bitmap225.bmp

# Checkbox strip (52 x 13): unchecked, unchecked pressed, checked, checked pressed.
box() { # <fill> <tick colour> <out>
  $IM -size 13x13 xc:'#5A6878' -fill "$1" -draw 'rectangle 1,1 11,11' \
    -stroke "$2" -strokewidth 2 -fill none -draw 'polyline 3,6 5,9 10,3' "$3"
}
box '#FBFCFD' none "$TMP/b0.png"
box '#D3DAE4' none "$TMP/b1.png"
box '#FBFCFD' '#2E7D4B' "$TMP/b2.png"
box '#D3DAE4' '#2E7D4B' "$TMP/b3.png"
$IM "$TMP/b0.png" "$TMP/b1.png" "$TMP/b2.png" "$TMP/b3.png" +append "$TMP/strip.png"
bmp "$TMP/strip.png" bitmap128.bmp

# Application icon: a rounded tile with a V, in three sizes.
$IM -size 256x256 xc:none -fill '#2C6DA6' -draw 'roundrectangle 8,8 247,247 48,48' \
  -fill '#F6B26B' -draw 'circle 184,80 184,52' \
  -font "$BOLD" -pointsize 170 -fill '#F4F6F8' -gravity center -annotate +0+12 'V' "$TMP/icon.png"
$IM "$TMP/icon.png" -define icon:auto-resize=48,32,16 app.ico

# Pointing-hand cursor with its hot spot at the fingertip (13, 10).
python3 ../../tools/make-cursor.py hand.cur
