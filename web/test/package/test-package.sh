#!/usr/bin/env bash
# The npm package as a web developer gets it: npm pack in web/, the tarball
# installed into a scratch project outside the tree, and a search run from
# Node.js through the package's own entry (use-package.mjs).
set -euo pipefail
web="$(cd "$(dirname "$0")/../.." && pwd)"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT

tarball="$(cd "$web" && npm pack --pack-destination "$scratch" --silent | tail -n 1)"
echo "packed $tarball: $(du -k "$scratch/$tarball" | cut -f1) KB"
contents="$(tar -tzf "$scratch/$tarball")"
for file in package/src/vigil.mjs package/src/worker.mjs package/README.md \
            package/dist/vigil-engine.mjs package/dist/vigil-engine.wasm package/dist/vigil-engine.worker.js; do
  grep -qx "$file" <<<"$contents" || { echo "the package lacks $file"; exit 1; }
done
if grep -E '^package/(test|app|tools|node_modules)/' <<<"$contents"; then echo "the package holds files it should not"; exit 1; fi

cd "$scratch"
npm init -y >/dev/null
npm install --no-audit --no-fund --prefer-offline "./$tarball" >/dev/null
cp "$web/test/package/use-package.mjs" .
node use-package.mjs
