#include "import_support.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "chain_rows.h"
#include "layout.h"

namespace {

int ClampToInt(double v) {
  return static_cast<int>(std::clamp(v, 0.0, static_cast<double>(INT_MAX)));
}

}  // namespace

void FinishImport(ImportedChain& chain, const std::vector<bool>& positioned, bool fileHasArea,
                  bool fileHasWindow) {
  const LayoutMethod method = LayOutNodes(chain.network, positioned);
  if (method != LayoutMethod::None || !fileHasArea)
    FitDrawingArea(chain.network, chain.settings, &chain.zoom);
  if (!fileHasWindow) {
    // A ".net" file sizes the editor's window when it is opened, and a
    // window of nothing would show nothing. Room for the scaled drawing
    // and the bars around it; the editor keeps it within the screen.
    const double z = std::isfinite(chain.zoom) && chain.zoom > 0 ? chain.zoom : 1.0;
    chain.window = {0, 0, ClampToInt(chain.settings.m_width * z + 40),
                    ClampToInt(chain.settings.m_height * z + 120)};
  }
  const QString improper = ImproperRowsWarning(CollectRows(chain.network));
  if (!improper.isEmpty()) chain.warnings << improper;
}
