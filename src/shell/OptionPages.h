#pragma once

namespace vexora {

class OptionsView;
class VexoraApp;

// Puts the project's option pages and their tabs into the view, in menu order.
void addOptionPages(OptionsView &view, VexoraApp &app);

} // namespace vexora
