/*
 * Turns a folder of art descriptions into the files of a game bundle and a manifest naming them.
 * loadArt fills one Document from text files and from art built in code, validate checks its names
 * and leg cuts, and generate turns each entry into tasks, one per scale for most kinds of art. A
 * task paints its pixels, writes them under the names of the variants that share its scale, and
 * notes the names in its own JobResult. Tasks keep references to the document and the folder name,
 * so neither may change or go away until generate returns. The results are merged only after all
 * threads have joined.
 */
#include "content/Generator.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <thread>

#include "content/Atlas.h"
#include "content/BenchCatalogue.h"
#include "content/CharacterArt.h"
#include "content/CodeArt.h"
#include "content/JpegWriter.h"
#include "content/MediaWriter.h"
#include "content/Painter.h"
#include "content/RoomArt.h"
#include "content/SoundSynth.h"
#include "content/Writers.h"

namespace content {

// Within one scale the order matters: the first matching variant is painted and encoded, and later
// ones may be copies of it. Scale 4 has tablet variants only, so phone-only art has nothing to
// write there.
const Variant kVariants[5] = {
    {"", 1, false}, {"-hd", 2, false}, {"-ipad", 2, true}, {"-hd2", 4, true}, {"-ipadhd", 4, true},
};

namespace {

// Must hold each scale used in kVariants, since jobs are made per entry here and a variant of
// another scale would get no files. The values are exact in binary, so the == tests against
// Variant::scale are reliable.
constexpr double kScales[] = {1, 2, 4};

// What one job leaves behind: manifest lines and, on failure, a message. A job writes only to its
// own result, so the threads need no lock.
struct JobResult {
    std::vector<std::string> lines;
    std::string error;
};

using Job = std::function<bool(JobResult&)>;

// The bigger variants go first, so that no long job starts last and runs alone.
struct Task {
    // A relative weight, used only to sort the tasks. Most art uses scale squared, as the pixel
    // count grows that way: 1, 4 and 16 for the three scales.
    double cost;
    Job run;
};

std::string join(const std::string& folder, const std::string& name) {
    return (std::filesystem::path(folder) / name).string();
}

// Two variants of the same pixels hold the same bytes: encode once, copy the file.
bool copyFile(const std::string& from, const std::string& to, std::string& error) {
    // With an error_code a failed copy comes back as a value instead of an exception, which would
    // end the program if it left a worker thread.
    std::error_code ec;
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) error = "cannot copy " + from + " to " + to + ": " + ec.message();
    return !ec;
}

// A document without an "outline" palette entry gets a dark violet, so cuts can be painted from an
// empty palette too.
Rgba outlineColour(const Document& doc) {
    auto it = doc.palette.find("outline");
    return it == doc.palette.end() ? Rgba{0.23, 0.18, 0.30, 1} : it->second;
}

// Which variants of a scale a packed atlas is written for.
enum class Idiom { Both, Phone, Tablet };

// Packs `frames`, refuses an atlas no device can load, and writes the sheet and its atlas
// for every variant of `scale` (of `idiom`).
bool writeSheetVariants(const std::string& folder, const std::string& sheet, bool pvr, double scale,
                        const std::vector<NamedBitmap>& frames, JobResult& result,
                        bool whole = false, Idiom idiom = Idiom::Both) {
    // The bitmap is used whole only when that is asked for and it is the sheet's single frame; two
    // or more frames are packed in any case.
    const Atlas atlas = whole && frames.size() == 1 ? wholeAtlas(frames[0]) : packAtlas(frames);
    // Tested before the first write, so an oversized atlas leaves no files of this sheet and scale
    // behind.
    if (atlas.image.width > kMaxAtlasSide || atlas.image.height > kMaxAtlasSide) {
        result.error = sheet + ": atlas of " + std::to_string(atlas.image.width) + "x" +
                       std::to_string(atlas.image.height) + " pixels is over " +
                       std::to_string(kMaxAtlasSide);
        return false;
    }
    // The image name of the first variant written, which later variants copy. The plist is written
    // anew each time because it holds the name of its own image.
    std::string written;
    for (const Variant& v : kVariants) {
        if (v.scale != scale) continue;
        if (idiom != Idiom::Both && v.tablet != (idiom == Idiom::Tablet)) continue;
        const std::string plist = withSuffix(sheet + ".plist", v.suffix);
        const std::string image = withSuffix(sheet + (pvr ? ".pvr.ccz" : ".png"), v.suffix);
        // The plist follows only if its image was written or copied, and the manifest lines only
        // if both succeeded.
        const bool ok =
            (written.empty()
                 ? (pvr ? writePvrCcz(join(folder, image), atlas.image, result.error)
                        : writePng(join(folder, image), atlas.image, result.error))
                 : copyFile(join(folder, written), join(folder, image), result.error)) &&
            writeSheet(join(folder, plist), atlas.frames, image, atlas.image.width,
                       atlas.image.height, result.error);
        if (!ok) return false;
        written = image;
        result.lines.push_back("file " + plist);
        result.lines.push_back("file " + image);
    }
    // Frame names are the same in all variants, so they are listed once, at scale 1 and under the
    // sheet name without a suffix.
    if (scale == 1 && idiom != Idiom::Tablet)
        for (const PackedFrame& f : atlas.frames)
            result.lines.push_back("frame " + f.name + " " + sheet + ".plist");
    return true;
}

// Runs `body` for 0..count-1 on a few threads; small counts stay on this one.
void parallelFor(std::size_t count, const std::function<void(std::size_t)>& body) {
    // One thread per 16 items, rounded up past each full 16: 15 items give 1 thread, 40 give 3,
    // capped by the processor count. hardware_concurrency may return 0 when it does not know,
    // hence the lower bound of 1.
    const unsigned threads =
        std::min<unsigned>(std::max(1u, std::thread::hardware_concurrency()), count / 16 + 1);
    // Taking an index and advancing the counter is one atomic step, so no two threads get the same
    // index. The body may therefore write to slot i of a shared vector without a lock, as long as
    // it leaves the other slots alone.
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < count; i = next++) body(i);
    };
    std::vector<std::thread> pool;
    // Counting starts at 1 because the calling thread does a share of the work itself.
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(work);
    work();
    for (auto& t : pool) t.join();
}

// The frame a variant of `idiom` draws for `frame`: the sheet's tablet frame of that name on
// a tablet, when there is one.
const Frame& frameFor(const Sheet& sheet, const Frame& frame, Idiom idiom) {
    // Returns a reference into the sheet, not a copy, so callers may keep its address as long as
    // the sheet is unchanged. A tablet frame replaces the ordinary one by name; without a match
    // the ordinary frame serves both idioms.
    if (idiom != Idiom::Tablet) return frame;
    for (const Frame& t : sheet.tabletFrames)
        if (t.name == frame.name) return t;
    return frame;
}

// Makes one job per scale and idiom that has a variant to write. The jobs refer to the sheet and
// the folder, so both must outlive them.
std::vector<Task> sheetJobs(const Sheet& sheet, const std::string& folder) {
    std::vector<Task> jobs;
    // A sheet with tablet frames packs an atlas per idiom.
    const std::vector<Idiom> idioms = sheet.tabletFrames.empty()
                                          ? std::vector<Idiom>{Idiom::Both}
                                          : std::vector<Idiom>{Idiom::Phone, Idiom::Tablet};
    for (double scale : kScales)
        for (Idiom idiom : idioms) {
            // Skips pairs no variant uses: with separate idioms, phone exists at scales 1 and 2
            // and tablet at 2 and 4, which leaves four jobs instead of six.
            const bool written =
                std::any_of(std::begin(kVariants), std::end(kVariants), [&](const Variant& v) {
                    return v.scale == scale &&
                           (idiom == Idiom::Both || v.tablet == (idiom == Idiom::Tablet));
                });
            if (!written) continue;
            // maxScale limits the painting, not the file names. With maxScale 2, the scale 4 job
            // paints at 2 and still writes the "-hd2" and "-ipadhd" files; zero means no limit.
            const double paint = sheet.maxScale > 0 ? std::min(scale, sheet.maxScale) : scale;
            jobs.push_back(
                {paint * paint * double(sheet.frames.size()),
                 [&sheet, &folder, scale, paint, idiom](JobResult& r) {
                     // Flattens repeated frames into single items that threads can share out: a
                     // count of 3 gives the same frame with i = 0, 1 and 2, while a count of 0 or
                     // 1 gives one item.
                     std::vector<std::pair<const Frame*, int>> items;
                     for (const Frame& f : sheet.frames)
                         for (int i = 0; i < std::max(1, f.count); ++i)
                             items.emplace_back(&frameFor(sheet, f, idiom), i);
                     // A sheet of hundreds of face frames would otherwise run alone
                     // long after the rest.
                     std::vector<NamedBitmap> frames(items.size());
                     // Each item fills its own slot, so the frames reach the packer in sheet order
                     // however the threads are scheduled.
                     parallelFor(items.size(), [&](std::size_t k) {
                         const auto [f, i] = items[k];
                         // A single frame keeps its name. A repeated one is numbered from 1 and
                         // turned a step further each time: "spark" with a count of 3 becomes
                         // spark1.png, spark2.png and spark3.png, painted with 0, 1 and 2 times
                         // its spin.
                         frames[k] = f->count <= 1
                                         ? trimmed(f->name, paintFrame(*f, paint))
                                         : trimmed(f->name + std::to_string(i + 1) + ".png",
                                                   paintFrame(*f, paint, f->spin * i));
                         // A frame with a canvas is a small picture lying on a larger one. Its
                         // trimmed offsets are moved by its place on the canvas, so left = 10 at
                         // paint scale 2 adds 20 pixels, and the source size becomes that of the
                         // canvas.
                         if (f->canvasWidth > 0) {
                             frames[k].left += int(std::lround(f->left * paint));
                             frames[k].top += int(std::lround(f->top * paint));
                             frames[k].sourceWidth = pixelSize(f->canvasWidth, paint);
                             frames[k].sourceHeight = pixelSize(f->canvasHeight, paint);
                         }
                     });
                     return writeSheetVariants(folder, sheet.name, sheet.atlas == Sheet::Atlas::Pvr,
                                               scale, frames, r, sheet.whole, idiom);
                 }});
        }
    return jobs;
}

// Makes three jobs for a cut, or six when it has slim factors. Each paints the three parts once
// and splits the result into a mask sheet, written as .pvr.ccz, and a shading sheet, written as
// .png.
std::vector<Task> cutJobs(const Cut& cut, const Document& doc, const std::string& folder) {
    std::vector<Task> jobs;
    std::vector<std::string> variants = {""};
    if (cut.hasSlim()) variants.push_back("_slim");
    for (const std::string& variant : variants) {
        for (double scale : kScales) {
            jobs.push_back(
                {scale * scale, [&cut, &doc, &folder, variant, scale](JobResult& r) {
                     std::vector<NamedBitmap> masks, shadings;
                     for (int p = 0; p < 3; ++p) {
                         // In the plain variant the pointer stays null. In "_slim" a part without
                         // factors of its own gets this default-built value, so all three parts
                         // are painted with a non-null pointer.
                         const Cut::Slim identity;
                         const Cut::Slim* slim = nullptr;
                         if (!variant.empty()) slim = cut.slim[p] ? &*cut.slim[p] : &identity;
                         PartBitmaps bitmaps = paintPart(cut.parts[p], scale, slim,
                                                         doc.outlineWidth, outlineColour(doc));
                         masks.push_back(
                             {cutFrameName(cut.name, p, variant, false), std::move(bitmaps.mask)});
                         shadings.push_back({cutFrameName(cut.name, p, variant, true),
                                             std::move(bitmaps.shading)});
                     }
                     // The shading sheet is not begun when the mask sheet fails, which keeps the
                     // first error message in place.
                     return writeSheetVariants(folder, cutSheetName(cut.name, variant, false), true,
                                               scale, masks, r) &&
                            writeSheetVariants(folder, cutSheetName(cut.name, variant, true), false,
                                               scale, shadings, r);
                 }});
        }
    }
    return jobs;
}

// Case matters, and the name needs at least one character before ".jpg".
bool isJpeg(const std::string& name) {
    return name.size() > 4 && name.compare(name.size() - 4, 4, ".jpg") == 0;
}

std::vector<Task> imageJobs(const Image& image, const std::string& folder) {
    std::vector<Task> jobs;
    // An image bound to one scale is a single file under its plain name, with no suffix and no
    // tablet frame.
    if (image.onlyScale > 0) {
        const double scale = image.onlyScale;
        jobs.push_back({scale * scale, [&image, &folder, scale](JobResult& r) {
                            const std::string& name = image.frame.name;
                            const Bitmap bitmap = paintFrame(image.frame, scale);
                            const bool ok = isJpeg(name)
                                                ? writeJpeg(join(folder, name), bitmap, r.error)
                                                : writePng(join(folder, name), bitmap, r.error);
                            if (ok) r.lines.push_back("file " + name);
                            return ok;
                        }});
        return jobs;
    }
    for (double scale : kScales) {
        jobs.push_back({scale * scale, [&image, &folder, scale](JobResult& r) {
                            // Painted once per idiom: a variant with the same pixels is a copy.
                            std::string written[2];
                            for (const Variant& v : kVariants) {
                                if (v.scale != scale) continue;
                                // Indexes written: 0 for the common picture, 1 for the tablet's
                                // own. At scale 2 an image without a tablet frame is painted for
                                // "-hd" and copied to "-ipad"; with one, both are painted. At
                                // scale 4 both variants are tablets, so the second is a copy
                                // either way.
                                const bool own = v.tablet && image.tabletFrame;
                                const Frame& frame = own ? *image.tabletFrame : image.frame;
                                std::string& copyOf = written[own];
                                const std::string name = withSuffix(image.frame.name, v.suffix);
                                const bool jpeg = isJpeg(name);
                                bool ok = false;
                                if (!copyOf.empty()) {
                                    ok =
                                        copyFile(join(folder, copyOf), join(folder, name), r.error);
                                } else {
                                    const Bitmap bitmap = paintFrame(frame, scale);
                                    ok = jpeg ? writeJpeg(join(folder, name), bitmap, r.error)
                                              : writePng(join(folder, name), bitmap, r.error);
                                }
                                if (!ok) return false;
                                copyOf = name;
                                r.lines.push_back("file " + name);
                            }
                            return true;
                        }});
    }
    return jobs;
}

std::vector<Task> blankJobs(const Blank& blank, const std::string& folder) {
    std::vector<Task> jobs;
    for (double scale : kScales) {
        // The bitmap is written as constructed, with nothing painted on it, and encoded again for
        // each variant.
        jobs.push_back({4 * scale * scale, [&blank, &folder, scale](JobResult& r) {
                            const Bitmap bitmap(pixelSize(blank.width, scale),
                                                pixelSize(blank.height, scale));
                            for (const Variant& v : kVariants) {
                                if (v.scale != scale) continue;
                                const std::string name = withSuffix(blank.name, v.suffix);
                                if (!writePvrCcz(join(folder, name), bitmap, r.error)) return false;
                                r.lines.push_back("file " + name);
                            }
                            return true;
                        }});
    }
    return jobs;
}

// Text goes out byte for byte under its own name. It has no scale and so no variants.
Task dataJob(const DataFile& file, const std::string& folder) {
    return {
        1, [&file, &folder](JobResult& r) {
            if (!writeFile(join(folder, file.name),
                           std::vector<std::uint8_t>(file.text.begin(), file.text.end()), r.error))
                return false;
            r.lines.push_back("file " + file.name);
            return true;
        }};
}

// AAC pads a stream's start and end, so a loop meets a little silence there: both ends fade
// over a few milliseconds, and the seam never clicks.
void fadeEnds(std::vector<float>& samples, int rate) {
    // rate / 125 is 8 milliseconds of samples: 352 at 44100 Hz. Half the length is the upper
    // limit, so that the two ramps of a very short sound never overlap.
    const std::size_t n = std::min(samples.size() / 2, std::size_t(rate / 125));
    for (std::size_t i = 0; i < n; ++i) {
        // Runs from 0 up to just under 1, so the first and last samples become silent and the rest
        // of the sound joins the ramp without a step.
        const float k = float(i) / float(n);
        samples[i] *= k;
        samples[samples.size() - 1 - i] *= k;
    }
}

// Music goes out as AAC and, beside it, already decoded as FLAC ("amb_roomtone.m4a" and
// "amb_roomtone.flac"): the game plays the FLAC, which libsndfile reads in a few milliseconds
// where decoding the AAC would start GStreamer and libav.
Task soundJob(const Sound& sound, const std::string& folder) {
    return {8, [&sound, &folder](JobResult& r) {
                std::vector<float> samples = synthesize(sound, r.error);
                // No samples counts as failure. If synthesize left no message, generate supplies a
                // general one.
                if (samples.empty()) return false;
                const bool aac = sound.name.size() > 4 &&
                                 sound.name.compare(sound.name.size() - 4, 4, ".m4a") == 0;
                // Names that do not end in ".m4a" are written as CAF, as synthesized and with no
                // fade.
                if (!aac) {
                    if (!writeCaf(join(folder, sound.name), samples, sound.sampleRate, r.error))
                        return false;
                    r.lines.push_back("file " + sound.name);
                    return true;
                }
                // Lossless, the decoded copy loops as the synthesis does, without AAC's padding.
                const std::string decoded = sound.name.substr(0, sound.name.size() - 4) + ".flac";
                if (!writeFlac(join(folder, decoded), samples, sound.sampleRate, r.error))
                    return false;
                // Must come after the FLAC is written, because it changes the samples in place and
                // the lossless copy needs them unfaded.
                fadeEnds(samples, sound.sampleRate);
                if (!writeM4a(join(folder, sound.name), samples, sound.sampleRate, r.error))
                    return false;
                r.lines.push_back("file " + sound.name);
                r.lines.push_back("file " + decoded);
                return true;
            }};
}

}  // namespace

// With "-hd", "a.png" becomes "a-hd.png", "a.pvr.ccz" becomes "a-hd.pvr.ccz" and a name without a
// dot gets the suffix at its end.
std::string withSuffix(const std::string& name, const std::string& suffix) {
    if (suffix.empty()) return name;
    std::size_t dot = name.rfind('.');
    if (dot == std::string::npos) return name + suffix;
    const std::string ext = name.substr(dot + 1);
    // The test for dot > 0 keeps dot - 1 from wrapping round when the name starts with its only
    // dot. Other double extensions are split at the last dot: "a.b.gz" gives "a.b-hd.gz".
    if ((ext == "ccz" || ext == "gz") && dot > 0) {
        const std::size_t inner = name.rfind('.', dot - 1);
        if (inner != std::string::npos && name.compare(inner, dot - inner, ".pvr") == 0)
            dot = inner;
    }
    return name.substr(0, dot) + suffix + name.substr(dot);
}

// The variant comes before the shadow ending: "jeans", "_slim" and shadows give
// "jeans_slim_shadows".
std::string cutSheetName(const std::string& cut, const std::string& variant, bool shadows) {
    return cut + variant + (shadows ? "_shadows" : "");
}

// Puts the part's name between cut and variant, and ends in "_shadow" where the sheet's name has
// "_shadows". part must be a valid index of kPartNames; cutJobs passes 0 to 2.
std::string cutFrameName(const std::string& cut, int part, const std::string& variant,
                         bool shadow) {
    return cut + kPartNames[part] + variant + (shadow ? "_shadow" : "") + ".png";
}

// Adds to doc as it goes, so after a failure doc holds whatever was read up to then.
bool loadArt(const std::string& folder, Document& doc, std::string& error) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.path().extension() == ".txt") files.push_back(entry.path());
    if (ec) {
        error = "cannot read the art folder " + folder + ": " + ec.message();
        return false;
    }
    if (files.empty()) {
        error = "no art files in " + folder;
        return false;
    }
    // A directory is listed in no fixed order. Sorting makes the files reach the shared document
    // in the same order on each run.
    std::sort(files.begin(), files.end());
    for (const auto& path : files) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        // Catches a file that could not be opened. An empty file sets the failure flag on text,
        // not on in, and is parsed as an empty string.
        if (!in) {
            error = "cannot read " + path.string();
            return false;
        }
        if (!parseArt(text.str(), path.filename().string(), doc, error)) return false;
    }
    // The art built in code is added to a document that already holds the parsed files. The
    // characters come last, from a subfolder the loop above does not enter.
    if (!addRoomArt(doc, error)) return false;
    addPrints(doc);
    addBenchArt(doc);
    addDecorationArt(doc);
    addBenchCatalogue(doc);
    addAccessoryArt(doc);
    return loadCharacters((std::filesystem::path(folder) / "characters").string(), doc, error);
}

// Stops at the first problem and describes it in error; doc is only read.
bool validate(const Document& doc, std::string& error) {
    std::set<std::string> names;
    // One set serves all kinds of output, so a sound and an image with the same name clash as
    // well.
    auto unique = [&](const std::string& name) {
        if (names.insert(name).second) return true;
        error = "the name " + name + " is used twice";
        return false;
    };
    for (const Sheet& s : doc.sheets) {
        if (!unique(s.name + ".plist")) return false;
        for (const Frame& f : s.frames) {
            // A repeated frame is entered under its first numbered name. Tablet frames are left
            // out, since they share the name of the frame they replace.
            if (!unique(f.count > 1 ? f.name + "1.png" : f.name)) return false;
        }
    }
    for (const Cut& c : doc.cuts) {
        // Cuts and sheets both become plists, so the ending is added to make equal names of the
        // two kinds collide.
        if (!unique(c.name + ".plist")) return false;
        if (c.kind == "legs" && !c.hasSlim()) {
            error =
                "legs cut " + c.name + " has no slim factors: legs under a long shirt need them";
            return false;
        }
        if (c.kind != "legs" && c.hasSlim()) {
            error = "only legs cuts have a slim variant, not " + c.name;
            return false;
        }
    }
    for (const Image& i : doc.images)
        if (!unique(i.frame.name)) return false;
    for (const Blank& b : doc.blanks)
        if (!unique(b.name)) return false;
    for (const Sound& s : doc.sounds)
        if (!unique(s.name)) return false;
    for (const DataFile& d : doc.dataFiles)
        if (!unique(d.name)) return false;
    for (const Output& o : doc.outputs)
        if (!unique(o.name)) return false;
    return true;
}

// Builds the whole task list first, then runs it. On failure the files already written stay in the
// folder, and manifest may have gained some lines.
bool generate(const Document& doc, const std::string& folder, unsigned threads,
              std::vector<std::string>& manifest, std::string& error) {
    std::vector<Task> jobs;
    auto append = [&jobs](std::vector<Task> more) {
        for (auto& j : more) jobs.push_back(std::move(j));
    };
    for (const Sheet& s : doc.sheets) append(sheetJobs(s, folder));
    for (const Cut& c : doc.cuts) append(cutJobs(c, doc, folder));
    for (const Image& i : doc.images) append(imageJobs(i, folder));
    for (const Blank& b : doc.blanks) append(blankJobs(b, folder));
    for (const Sound& s : doc.sounds) jobs.push_back(soundJob(s, folder));
    for (const DataFile& d : doc.dataFiles) jobs.push_back(dataJob(d, folder));
    // The loop variable is itself a reference, so the captured e refers to the document's own
    // entry and outlives the loop. An Extra returns bare file names, which get their "file "
    // prefix here; an Output writes its manifest lines itself.
    for (const Extra& e : doc.extras)
        jobs.push_back({e.cost, [&e, &folder](JobResult& r) {
                            std::vector<std::string> files;
                            if (!e.write(folder, files, r.error)) return false;
                            for (const std::string& f : files) r.lines.push_back("file " + f);
                            return true;
                        }});
    for (const Output& o : doc.outputs)
        jobs.push_back(
            {o.cost, [&o, &folder](JobResult& r) { return o.write(folder, r.lines, r.error); }});
    // Costliest first, with equal costs kept in document order, so the list is the same on each
    // run.
    std::stable_sort(jobs.begin(), jobs.end(),
                     [](const Task& a, const Task& b) { return a.cost > b.cost; });

    // Sized once before the threads start: slot i belongs to job i, and the vector never moves
    // while they write.
    std::vector<JobResult> results(jobs.size());
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    // After a failure no worker starts another job, but those already running finish.
    auto worker = [&] {
        for (std::size_t i = next++; i < jobs.size() && !failed; i = next++)
            if (!jobs[i].run(results[i])) failed = true;
    };
    std::vector<std::thread> pool;
    // The calling thread is one of the workers, so 0 or 1 for threads runs all jobs here, one
    // after another.
    for (unsigned t = 1; t < std::max(1u, threads); ++t) pool.emplace_back(worker);
    worker();
    for (auto& t : pool) t.join();

    // Read in job order, so when several jobs failed the costliest one that left a message is
    // reported, whichever failed first. A message fails the run even if its job returned true.
    for (const JobResult& r : results) {
        if (!r.error.empty()) {
            error = r.error;
            return false;
        }
        manifest.insert(manifest.end(), r.lines.begin(), r.lines.end());
    }
    // Covers a job that returned false without saying why.
    if (failed) {
        error = "generation failed";
        return false;
    }
    std::sort(manifest.begin(), manifest.end());
    return true;
}

}  // namespace content
