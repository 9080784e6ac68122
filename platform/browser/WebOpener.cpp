/*
 * Passes a URL to the page's tab-opening function and reports its answer as success or failure.
 */
#include "browser/WebOpener.h"

#include <emscripten.h>

// clang-format off
EM_JS(int, vk_js_open_tab, (const char* url), { return Module.vk.openTab(UTF8ToString(url)) ? 1 : 0; });
// clang-format on

namespace eng::browser {

bool TabOpener::launch(const std::string& url) { return vk_js_open_tab(url.c_str()) != 0; }

}  // namespace eng::browser
