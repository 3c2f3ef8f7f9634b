#include "import_support.h"

#include "chain_rows.h"
#include "layout.h"

void FinishImport(ImportedChain& chain, const std::vector<bool>& positioned, bool fileHasArea) {
  const LayoutMethod method = LayOutNodes(chain.network, positioned);
  if (method != LayoutMethod::None || !fileHasArea)
    FitDrawingArea(chain.network, chain.settings, &chain.zoom);
  const QString improper = ImproperRowsWarning(CollectRows(chain.network));
  if (!improper.isEmpty()) chain.warnings << improper;
}
