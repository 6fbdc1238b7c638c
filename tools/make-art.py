#!/usr/bin/env python3
"""Makes the installer's art into res/art/ with Debian's ImageMagick and DejaVu fonts.

Every picture is drawn natively at 100, 150 and 200 % (sizes, coordinates, line widths and
type sizes scaled, nothing enlarged) into res/art/<scale>/<id>.png, 24-bit PNG without
metadata. The results are committed, so a build needs neither; run this only to change the
art. Button, badge and photo pictures must hold no pure white (the skin draws white as
transparent), so every picture ends with white turned into #FEFEFE. The icon and the cursor
are made once.
"""
import os
import subprocess
import sys
import tempfile

IM = "/usr/bin/convert"
BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
PANEL_TOP = "#F4F6F9"
PANEL_BOTTOM = "#E1E6EE"
STRIP = "#2F3B4C"
SCALES = {100: 1.0, 150: 1.5, 200: 2.0}
ART = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "res", "art")


def run(*args):
    subprocess.run([IM, *[str(a) for a in args]], check=True)


class Painter:
    def __init__(self, scale, tmp):
        self.s = scale
        self.tmp = tmp

    def n(self, value):
        """A length or coordinate at this scale, rounded half up as MulDiv rounds."""
        return int(value * self.s + 0.5)

    def size(self, w, h):
        return f"{self.n(w)}x{self.n(h)}"

    def pts(self, *values):
        """A point of a drawn shape at this scale, not rounded: the shape is drawn, not moved."""
        return ",".join(f"{v * self.s:g}" for v in values)

    def t(self, name):
        return os.path.join(self.tmp, name)

    def png(self, source, out):
        """A 24-bit PNG without pure white and without time stamps or other metadata. Made by
        way of a 24-bit BMP, whose writer rounds ImageMagick's 16-bit channels to 8 bits as the
        art always was rounded."""
        run(source, "-alpha", "off", "-fill", "#FEFEFE", "-opaque", "#FFFFFF", "-type", "TrueColor",
            "BMP3:" + self.t("picture.bmp"))
        run(self.t("picture.bmp"), "-strip", "-define", "png:exclude-chunks=date,time", "-define", "png:color-type=2",
            "-define", "png:bit-depth=8", "-define", "png:compression-level=9", "PNG24:" + out)

    def corners(self, w, h, colour):
        """The four corner pixels (squares at larger scales) of a w x h picture at 100 %."""
        d = []
        side = self.n(1)
        for x, y in ((0, 0), (w - 1, 0), (0, h - 1), (w - 1, h - 1)):
            x0, y0 = self.n(x), self.n(y)
            if x == w - 1:
                x0 = self.n(w) - side
            if y == h - 1:
                y0 = self.n(h) - side
            d += ["-draw", f"rectangle {x0},{y0} {x0 + side - 1},{y0 + side - 1}"]
        return ["-stroke", "none", "-fill", colour, *d]

    def frame(self, w, h, colour):
        """A one-pixel (at 100 %) edge around a w x h picture."""
        side = self.n(1)
        W, H = self.n(w), self.n(h)
        return ["-fill", "none", "-stroke", colour, "-strokewidth", side,
                "-draw", f"rectangle {(side - 1) / 2},{(side - 1) / 2} {W - 1 - (side - 1) / 2},{H - 1 - (side - 1) / 2}"]

    def make(self, out):
        # The photo: an evening landscape in a light mat with a thin dark edge (227 x 198).
        run("-size", self.size(215, 186), "gradient:#F6B26B-#5D84C9",
            "-fill", "#FFE3A3", "-draw", f"circle {self.pts(150, 62)} {self.pts(150, 44)}",
            "-fill", "#8FB3D9", "-draw", "polygon " + " ".join(self.pts(*p) for p in
                ((0, 120), (40, 88), (85, 112), (130, 76), (175, 104), (215, 84), (215, 186), (0, 186))),
            "-fill", "#3F6F8E", "-draw", "polygon " + " ".join(self.pts(*p) for p in
                ((0, 150), (55, 118), (100, 140), (150, 112), (215, 138), (215, 186), (0, 186))),
            "-fill", "#2E5148", "-draw", "polygon " + " ".join(self.pts(*p) for p in
                ((0, 170), (70, 150), (120, 166), (180, 146), (215, 160), (215, 186), (0, 186))),
            "-fill", "#F7E9C8", "-draw", f"ellipse {self.pts(60, 100)} {self.pts(18, 3)} 0,360", self.t("scene.png"))
        run("-size", self.size(227, 198), "xc:#9AA3AE", "-fill", "#FBF8F1",
            "-draw", f"rectangle {self.n(1)},{self.n(1)} {self.n(227) - self.n(1) - 1},{self.n(198) - self.n(1) - 1}",
            self.t("scene.png"), "-geometry", f"+{self.n(6)}+{self.n(6)}", "-composite", self.t("photo.png"))
        self.png(self.t("photo.png"), out("213"))

        # Background (500 x 292): light panel, the photo muted in its frame, title, dark strip.
        run(self.t("photo.png"), "-modulate", "112,25", "-fill", "#E9EDF2", "-colorize", "35%", self.t("muted.png"))
        line = self.n(1)
        run("-size", self.size(500, 262), f"gradient:{PANEL_TOP}-{PANEL_BOTTOM}",
            "-size", f"{self.n(500)}x{self.n(292) - self.n(262)}", f"xc:{STRIP}", "-append",
            "-fill", "#4A5A70", "-draw", f"rectangle 0,{self.n(262)} {self.n(500) - 1},{self.n(262) + line - 1}",
            "-fill", "#C9D1DC", "-draw", f"rectangle {self.n(246)},{self.n(30)} {self.n(246) + line - 1},{self.n(196)}",
            self.t("muted.png"), "-geometry", f"+{self.n(6)}+{self.n(6)}", "-composite",
            "-font", BOLD, "-pointsize", self.s * 27, "-fill", "#2B3A4E", "-annotate", f"+{self.n(258)}+{self.n(66)}",
            "Vellucent",
            "-font", SANS, "-pointsize", self.s * 11, "-fill", "#5A6878", "-annotate", f"+{self.n(259)}+{self.n(84)}",
            "filter plug-in for image editors", self.t("background.png"))
        self.png(self.t("background.png"), out("222"))

        # Image buttons on the dark strip: gradient face, darker edge, corners in the strip colour.
        for w, top, bottom, edge, text, name in ((58, "#7A8597", "#566173", "#3A4352", "CANCEL", "203"),
                                                 (60, "#49A86B", "#2E7D4B", "#1F5A35", "INSTALL", "219"),
                                                 (60, "#4A93D1", "#2C6DA6", "#1E4F7A", "FINISH", "220")):
            run("-size", self.size(w, 19), f"gradient:{top}-{bottom}", *self.frame(w, 19, edge),
                *self.corners(w, 19, STRIP),
                "-font", BOLD, "-pointsize", self.s * 9, "-fill", "#F4F6F8", "-gravity", "center",
                "-annotate", "+0+0", text, self.t("button.png"))
            self.png(self.t("button.png"), out(name))

        # Badges on the light panel: green 32, orange 64.
        for fill, edge, text, name in (("#3C9A5F", "#24673D", "32", "224"), ("#E08A2E", "#A35F16", "64", "225")):
            run("-size", self.size(20, 19), f"xc:{fill}", *self.frame(20, 19, edge), *self.corners(20, 19, "#EBEFF4"),
                "-font", BOLD, "-pointsize", self.s * 9, "-fill", "#FAFAF6", "-gravity", "center",
                "-annotate", "+0+0", text, self.t("badge.png"))
            self.png(self.t("badge.png"), out(name))

        # Checkbox strip: unchecked, unchecked pressed, checked, checked pressed, each 13 x 13.
        boxes = []
        # Wider ticks need round joins (a mitred end of ImageMagick's splits in two); the
        # two-pixel tick at 100 % stays as it always was.
        joins = "" if self.s == 1 else "stroke-linejoin round stroke-linecap round "
        for i, (fill, tick) in enumerate((("#FBFCFD", "none"), ("#D3DAE4", "none"),
                                          ("#FBFCFD", "#2E7D4B"), ("#D3DAE4", "#2E7D4B"))):
            side = self.n(13)
            run("-size", f"{side}x{side}", "xc:#5A6878", "-fill", fill,
                "-draw", f"rectangle {self.n(1)},{self.n(1)} {side - self.n(1) - 1},{side - self.n(1) - 1}",
                "-stroke", tick, "-strokewidth", self.s * 2, "-fill", "none",
                "-draw", joins + "polyline " + " ".join(self.pts(*p) for p in ((3, 6), (5, 9), (10, 3))),
                self.t(f"b{i}.png"))
            boxes.append(self.t(f"b{i}.png"))
        run(*boxes, "+append", self.t("strip.png"))
        self.png(self.t("strip.png"), out("128"))


def make_icon_and_cursor(tmp):
    run("-size", "256x256", "xc:none", "-fill", "#2C6DA6", "-draw", "roundrectangle 8,8 247,247 48,48",
        "-fill", "#F6B26B", "-draw", "circle 184,80 184,52",
        "-font", BOLD, "-pointsize", 170, "-fill", "#F4F6F8", "-gravity", "center", "-annotate", "+0+12", "V",
        os.path.join(tmp, "icon.png"))
    run(os.path.join(tmp, "icon.png"), "-define", "icon:auto-resize=48,32,16", os.path.join(ART, "app.ico"))
    # Pointing-hand cursor with its hot spot at the fingertip (13, 10).
    subprocess.run([sys.executable, os.path.join(os.path.dirname(__file__), "make-cursor.py"),
                    os.path.join(ART, "hand.cur")], check=True)


def main():
    with tempfile.TemporaryDirectory() as tmp:
        for percent, scale in SCALES.items():
            folder = os.path.join(ART, str(percent))
            os.makedirs(folder, exist_ok=True)
            Painter(scale, tmp).make(lambda name: os.path.join(folder, name + ".png"))
        if "--icon" in sys.argv:
            make_icon_and_cursor(tmp)


if __name__ == "__main__":
    main()
