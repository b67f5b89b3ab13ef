#!/bin/sh
# Installs the DAP test client into the build folder for the end-to-end
# test. Without the npm registry nothing is installed and that test skips.
set -u
folder="$1"
mkdir -p "$folder"
[ -d "$folder/node_modules/@vscode/debugadapter-testsupport" ] && exit 0
if ! command -v npm >/dev/null 2>&1; then
    echo "npm is not installed: the debugger's end-to-end test will skip"
    exit 0
fi
cd "$folder" || exit 0
npm install --no-audit --no-fund --no-save --fetch-retries=1 --fetch-timeout=30000 \
    @vscode/debugadapter-testsupport@1 >npm.log 2>&1 ||
    echo "npm install failed (see $folder/npm.log): the debugger's end-to-end test will skip"
exit 0
