#pragma once

namespace platform {

// Placeholder until the menus are built.
class MenuItem {};
class MenuBar : public MenuItem {};

}  // namespace platform
