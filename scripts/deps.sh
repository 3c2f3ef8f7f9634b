#!/usr/bin/env bash
# Installs the Debian packages Wendrel needs to build, test and run, when any
# of them is missing. Runs apt-get as root; a non-root user is told what to run.
set -euo pipefail

packages=(cmake g++ ninja-build pkg-config qt6-base-dev qt6-svg-dev libqt6svg6
  libgtest-dev libgmock-dev libbenchmark-dev fonts-ipafont-gothic locales
  libeigen3-dev  # sparse linear algebra of the chain analysis
  clang libclang-rt-14-dev
  fp-utils  # chmcmd, the compiler of the help file
  libchm-bin  # extract_chmLib: the tests read the compiled help file's index
  poppler-utils libx11-dev  # printed pages checked as pictures; keyboard lights
  libgraphviz-dev rapidjson-dev  # layout and DOT of imported chains; JSON with places
  qt6-charts-dev  # the plot of the probabilities over the steps
  xvfb qt6-qpa-plugins  # the clipboard test's second program, on a private X server
  libmuparser-dev  # the expressions that tie variables in a parameter study
  qt6-l10n-tools qt6-tools-dev  # lupdate, lrelease and their CMake functions: the English texts
  libflint-dev)  # exact rational functions: a study's formula on small chains
if [ "${1:-}" = "--bench" ]; then
  # The analysis benchmark compares with a SciPy script (bench/analysis_vs_scipy.sh).
  packages+=(python3-scipy bc time)
fi
if [ "${1:-}" = "--gui" ]; then
  # xchm shows the help file; xdg-utils hands it to the desktop's viewer.
  # qt6-translations-l10n: Qt's own dialogs (print, files) in Japanese.
  packages+=(qt6-qpa-plugins xchm xdg-utils qt6-translations-l10n)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages: ${missing[*]}" >&2
    echo "Install them with: sudo apt-get install ${missing[*]}" >&2
    exit 1
  fi
  echo "Installing: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
fi
