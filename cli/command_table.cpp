/*
 * Holds the table that ties each subcommand's name to its help text and to the function that runs
 * it. Commands() hands the table out as a read-only view, and PrintCommandHelp searches it by name
 * to build the answer to --help. The text is stored ready to print, with its line breaks and
 * indentation in the strings. Nothing here is computed or changed at run time.
 */
#include "commands.h"

namespace {

// Each row gives name, arguments, summary and function, in the order of CliCommand's fields. The
// name must equal the one the function passes to ParseArguments, since --help looks the row up by
// it and prints nothing when no row matches. For calc the help begins "usage: wendrel-cli calc
// FILE [--steps N]", followed by the summary. PrintCommandHelp adds the last line break, so a
// summary ends without one. Limits and defaults quoted in the text are written by hand and must be
// kept in step with the code that applies them. Rows are in alphabetical order.
const CliCommand kCommands[] = {
    {"analyze", "FILE [--target NAME]",
     "analyse the chain of FILE's states and print one JSON object: classes,\n"
     "periods, stationary and long-run probabilities, absorption, steps to\n"
     "absorption and, for the first state named NAME, hitting probabilities\n"
     "and passage times; \"error_bound\" bounds the error of every number\n"
     "given (probabilities absolute, steps relative), a value that could not\n"
     "be had to 1e-9 (steps: 1e-6 relative) is null with a \"_reason\" beside\n"
     "it; rows within 1e-9 of 1 are scaled to 1 and listed in \"normalized\"",
     RunAnalyze},
    {"calc", "FILE [--steps N]",
     "propagate FILE (N steps, 1000 by default) and print every node as CSV:\n"
     "index,kind,name,probability,time",
     RunCalc},
    {"export", "IN.net OUT [--format F]",
     "write the chain of IN.net to OUT in another format, by OUT's extension\n"
     "or F: edges (.csv), matrix (.csv), prism (.tra and .lab), dot, json",
     RunExport},
    {"fit",
     "SEQ OUT.net [--smoothing A] [--confidence 0.95] [--json REPORT.json]\n"
     "    [--format lines|pairs] [--header] [--no-initial]",
     "fit a chain to the observed sequences of SEQ (one a line, or with\n"
     "--format pairs CSV records of sequence,state) by maximum likelihood, with\n"
     "A added to every count when given, and save it as OUT.net; the states\n"
     "that begin the most sequences are initial unless --no-initial; the JSON\n"
     "report gives every transition's count, estimate, standard error and\n"
     "interval at the confidence level",
     RunFit},
    {"import", "IN OUT.net [--format F] [--max-states N] [--max-arcs N]",
     "read a chain in another format (by IN's extension or F) and save it as\n"
     "OUT.net; states without positions are laid out. A chain of more than\n"
     "1000000 states or 5000000 arcs is refused unless N raises the limit",
     RunImport},
    {"info", "FILE", "print the version, zoom, window, settings and counts of FILE", RunInfo},
    {"render", "FILE OUT [--zoom Z]",
     "draw FILE as the editor shows it, at zoom 1 or Z, into OUT\n"
     "(.png, .svg or .pdf)",
     RunRender},
    {"resave", "IN OUT", "read IN and write it to OUT as the editor saves it", RunResave},
    {"simulate", "FILE --steps N [--runs R] [--seed S] [--paths OUT.csv] [--frequencies OUT.csv]",
     "run R paths (1 by default) of N steps of FILE's chain from its starting\n"
     "distribution and write them as CSV (run,step,state; to standard output\n"
     "when no file is given) and/or the share of runs in each state after\n"
     "each step (step,NAME,...); the same seed (0 by default) gives the same\n"
     "bytes on every machine; --threads T changes the speed, not the output",
     RunSimulate},
    {"sweep",
     "FILE --vary V=FROM:TO:POINTS [--vary W=FROM:TO:POINTS] [--log] [--set U=EXPR]...\n"
     "      --measure M [--state NAME,...] [--target NAME] [--steps N] [--exact]",
     "compute measure M of FILE's chain at every point of a range of variable V\n"
     "(2 to 10001 points; two variables up to 201 x 201, the last varying fastest;\n"
     "--log spaces them on a log scale), with U tied to them by EXPR, and print\n"
     "CSV: V[,W],NAME,...,reason, one row per point, a column per state (every\n"
     "state by default). M is probability or time (as calc gives them, after N\n"
     "steps, 1000 by default), stationary, limit, steps_to_absorption,\n"
     "hitting_probability or passage_time (to --target), or absorption:NAME\n"
     "(of ending in the closed class of NAME), as analyze gives them. Where the\n"
     "chain is not valid, or a value could not be had, the cell is empty and\n"
     "reason says why. --exact (one variable, up to 100 states; probability,\n"
     "absorption:NAME, hitting_probability) prints instead CSV state,formula,except:\n"
     "the measure as an exact rational function of V, and the values of V where\n"
     "an arc's probability is 0 and the formula may not hold",
     RunSweep},
    {"trace", "FILE [--steps N] [--states NAME,...]",
     "print the probabilities of the named states (of every state by default)\n"
     "after each step 0..N as CSV: step,NAME,...; quote a name with a comma",
     RunTrace},
};

}  // namespace

// The table has static storage, so the span and the strings it leads to stay valid for the whole
// run.
std::span<const CliCommand> Commands() {
  // The span takes its length from the array, so a new row needs no count to be updated.
  return kCommands;
}
