// What the vendor chooses at build time (CMake cache variables of the same names).
#pragma once

#ifndef VENDOR_SITE_HOST
#define VENDOR_SITE_HOST "www.quillane.example"
#endif
#ifndef VENDOR_SITE_DOMAIN
#define VENDOR_SITE_DOMAIN "quillane.example"
#endif
#ifndef VENDOR_HELP_URL
#define VENDOR_HELP_URL "https://www.quillane.example/help/install"
#endif
#ifndef BUTTON_CAPTION
#define BUTTON_CAPTION "Vellucent setup: click to continue"
#endif
