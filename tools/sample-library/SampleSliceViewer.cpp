/*
 * Writes a small HTML slice viewer into the chest CT study: the page, its script, 24 numbered PNG
 * slices and a preview picture. The page and the script are fixed texts, while the pictures are
 * computed from the chest phantom, one height at a time. The three parts meet only through names
 * and numbers: the element ids, the file names and the slice count must agree between them.
 */
#include "tools/sample-library/SampleSliceViewer.hpp"

#include <QImage>

#include <cstdio>
#include <string>

#include "ZeltCore/util/AtomicFile.hpp"
#include "tools/sample-library/SampleDrawing.hpp"
#include "tools/sample-library/SampleImageExports.hpp"
#include "tools/sample-library/SampleImaging.hpp"

namespace zelt::sample {

namespace {

// The script repeats this number as its own count, so change both together; otherwise the viewer
// asks for files that do not exist or leaves slices out.
constexpr int slices = 24;

// The page: the slice, its number and height, and the slider; no library, nothing remote.
constexpr const char* page = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<title>CT hrudníka 2024 · Chest slice viewer</title>
<style>
  html, body { margin: 0; height: 100%; background: #0b0d10; color: #d8dde3;
               font: 13px system-ui, sans-serif; }
  body { display: flex; flex-direction: column; }
  header { display: flex; align-items: center; gap: 12px; padding: 10px 14px; }
  header input { flex: 1; accent-color: #4f9cf0; }
  #label { min-width: 150px; text-align: right; font-variant-numeric: tabular-nums; }
  main { flex: 1; display: flex; align-items: center; justify-content: center; min-height: 0; }
  main img { height: 96%; max-width: 96%; object-fit: contain; }
</style>
</head>
<body>
<header>
  <span>Axial, soft tissue</span>
  <input id="slider" type="range" min="1" value="12" aria-label="Slice">
  <span id="label"></span>
</header>
<main><img id="slice" alt="Axial slice of the chest"></main>
<script src="viewer.js"></script>
</body>
</html>
)";

constexpr const char* script = R"(// Pages through the disc's axial slices: the slider, the arrow keys or the mouse wheel.
'use strict';
const count = 24;
const firstHeight = -60;     // millimetres, the first slice
const step = -5;             // millimetres between slices
const slider = document.getElementById('slider');
const picture = document.getElementById('slice');
const label = document.getElementById('label');
const files = Array.from({length: count}, (_, i) => 'slices/' + String(i + 1).padStart(2, '0') + '.png');
files.forEach(file => { new Image().src = file; });   // ready before they are shown
slider.max = count;

function show(n) {
  n = Math.min(count, Math.max(1, n));
  slider.value = n;
  picture.src = files[n - 1];
  const height = firstHeight + step * (n - 1);
  label.textContent = 'Slice ' + n + ' / ' + count + ' · ' + (height < 0 ? '\u2212' : '') + Math.abs(height) + ' mm';
}

slider.addEventListener('input', () => show(Number(slider.value)));
document.addEventListener('keydown', event => {
  if (event.key === 'ArrowUp' || event.key === 'ArrowRight') show(Number(slider.value) + 1);
  if (event.key === 'ArrowDown' || event.key === 'ArrowLeft') show(Number(slider.value) - 1);
});
document.addEventListener('wheel', event => {
  event.preventDefault();
  show(Number(slider.value) + (event.deltaY > 0 ? 1 : -1));
}, {passive: false});
show(Number(slider.value));
)";

// One axial slice of the chest phantom in the soft-tissue window, as the viewer shows it.
QImage slice(int index, int side) {
    constexpr double fieldOfView = 320;  // millimetres across, as on the disc
    // The field of view stays the same for any size: 256 pixels are 1.25 mm each, 240 pixels about
    // 1.33 mm.
    const double spacing = fieldOfView / side;
    // Runs from 0 at the first slice to exactly 1 at the last, hence the division by slices - 1.
    const double t = static_cast<double>(index) / (slices - 1);
    QImage image(side, side, QImage::Format_Grayscale8);
    for (int r = 0; r < side; ++r) {
        // Rows are fetched one by one because QImage may pad each to a multiple of four bytes.
        uchar* line = image.scanLine(r);
        for (int c = 0; c < side; ++c)
            line[c] = windowed(chestPhantom((c - side / 2 + 0.5) * spacing, (r - side / 2 + 0.5) * spacing, t), 40, 400);
    }
    return image;
}

}  // namespace

void writeSliceViewer(const std::filesystem::path& root) {
    const std::filesystem::path folder = root / "CT hrudníka 2024" / "3D";
    // Creates the "3D" folder as well, so this has to come before the first file is written.
    std::filesystem::create_directories(folder / "slices");
    writeFileAtomically(folder / "viewer.html", page);
    writeFileAtomically(folder / "viewer.js", script);
    for (int s = 0; s < slices; ++s) {
        char name[8];
        // Counts from 1 with two digits, as the script builds its names: index 0 is "01.png" and
        // index 23 is "24.png".
        std::snprintf(name, sizeof name, "%02d.png", s + 1);
        writePNG(folder / "slices" / name, slice(s, 256));
    }
    // The study's card shows this beside the viewer's name.
    writePNG(folder / "viewer-preview.png", slice(slices / 2, 240));
}

}  // namespace zelt::sample
