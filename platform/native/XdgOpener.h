#pragma once
// Hands an address to the desktop's handler: xdg-open started directly with
// posix_spawnp and the address as its single argument, never through a shell.

#include "web/Web.h"

namespace eng {

class XdgOpener : public WebOpener {
 protected:
  bool launch(const std::string& url) override;
};

}  // namespace eng
