#pragma once
// Opening a web address from the page: a new tab, with no way back to us.

#include "web/Web.h"

namespace eng::browser {

class TabOpener : public WebOpener {
 protected:
  bool launch(const std::string& url) override;
};

}  // namespace eng::browser
