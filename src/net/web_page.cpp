/*
 * Hands out a constant HTML page that shows /screen.png as an image.
 */
#include "net/web_page.h"

namespace wx {

std::string_view webPage() { return "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>wx42</title></head><body><img src=\"/screen.png\" alt=\"screen\"></body></html>\n"; }

}  // namespace wx
