#pragma once
// The sample movies with reference pictures (MANIFEST.tsv in the samples folder) and the score of
// a rendering against them: the share of pixels whose red, green and blue each lie within a
// tolerance of the reference.

#include <QImage>
#include <QString>

#include <filesystem>
#include <vector>

#include "flash/render_quality.h"

namespace fw {

struct SampleCase {
    QString name;       // folder of the case
    QString picture;    // reference PNG inside the folder
    int ticks = 1;      // frames shown when the picture was taken (1 = the first frame)
    int rootFrame = 1;  // root timeline frame then, 1-based
    QString scriptClass;
    // The quality the reference was drawn at (meta.txt of the case; high when it says nothing).
    RenderQuality quality = RenderQuality::High;
};

inline constexpr int kScoreTolerance = 24;
inline constexpr double kPassScore = 0.95;

// Rows of MANIFEST.tsv, with each case's quality from its meta.txt; empty when the manifest is
// missing.
std::vector<SampleCase> ReadSampleManifest(const std::filesystem::path& samplesDir);

// The movie after `ticks` frames shown (1 = its first frame), drawn opaque at `size` and
// `quality`. Throws swf::SwfError for a file that cannot be read.
QImage RenderMovieAtTick(const std::filesystem::path& swf, int ticks, QSize size,
                         RenderQuality quality = RenderQuality::High);

// Share of matching pixels; 0 when the sizes differ.
double ScoreImage(const QImage& rendered, const QImage& reference, int tolerance = kScoreTolerance);

struct SampleResult {
    SampleCase sample;
    double score = 0.0;
    QString error;  // why the case could not be rendered
    bool Passed() const { return error.isEmpty() && score >= kPassScore; }
};

// Renders every case at its tick and size and scores it. With `outputDir` set, writes each
// rendering there as <case>.<picture>.
std::vector<SampleResult> ScoreSamples(const std::filesystem::path& samplesDir,
                                       const std::filesystem::path& outputDir = {});

}  // namespace fw
