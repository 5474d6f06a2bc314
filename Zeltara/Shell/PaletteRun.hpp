#pragma once

namespace zeltara {

class AppModel;
struct PaletteItem;

// Does what a palette entry stands for, on the model (and the conversation controls).
void runPaletteItem(AppModel& model, const PaletteItem& item);

}  // namespace zeltara
