// Generates the game's default content bundle: dressup_content BUNDLE_DIR ART_DIR.
#include <zlib.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "content/Generator.h"

namespace {

// Collects the second word of each "file" line: "file a.png 70000 0a1b2c3d" gives "a.png". A
// manifest that cannot be opened gives an empty set, so a first run finds nothing stale.
std::set<std::string> filesOf(const std::filesystem::path& manifest) {
    std::set<std::string> files;
    std::ifstream in(manifest);
    std::string kind, name;
    while (in >> kind >> name) {
        if (kind == "file") files.insert(name);
        // Drops the rest of the line, such as the size and checksum main() appends, so the next
        // pass starts on a fresh line.
        std::getline(in, kind);
    }
    return files;
}

// "SIZE CRC32" of a written file, the checksum as eight hex digits.
std::optional<std::string> sizeAndChecksum(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    uLong crc = crc32(0L, Z_NULL, 0);
    std::uint64_t size = 0;
    char buffer[1 << 16];
    // The last block usually falls short and fails the read, so gcount() decides whether it still
    // counts: 70000 bytes come as 65536 and then 4464, and a read of 0 ends the loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer), uInt(in.gcount()));
        size += std::uint64_t(in.gcount());
    }
    char text[40];
    std::snprintf(text, sizeof text, "%llu %08lx", static_cast<unsigned long long>(size),
                  static_cast<unsigned long>(crc));
    return std::string(text);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s BUNDLE_DIR ART_DIR\n", argv[0]);
        return 2;
    }
    const auto started = std::chrono::steady_clock::now();
    const std::filesystem::path out = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "cannot create %s: %s\n", out.c_str(), ec.message().c_str());
        return 1;
    }

    content::Document doc;
    std::string error;
    if (!content::loadArt(argv[2], doc, error) || !content::validate(doc, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }

    // The manifest is the build's stamp: without it the next build generates again.
    const std::filesystem::path manifestPath = out / "manifest.txt";
    // The old names must be read before the manifest is removed just below.
    const std::set<std::string> previous = filesOf(manifestPath);
    std::filesystem::remove(manifestPath, ec);

    std::vector<std::string> manifest;
    if (!content::generate(doc, out.string(), std::thread::hardware_concurrency(), manifest,
                           error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }

    std::set<std::string> current;
    for (const std::string& line : manifest)
        if (line.rfind("file ", 0) == 0) current.insert(line.substr(5));
    // With a and b listed before and b and c now, only a is deleted. The new lines still end at
    // the name here, so both sets hold bare names.
    for (const std::string& stale : previous)
        if (!current.count(stale)) std::filesystem::remove(out / stale, ec);

    // Each file's size and checksum, which the game checks its essential files against.
    for (std::string& line : manifest) {
        if (line.rfind("file ", 0) != 0) continue;
        const auto stamp = sizeAndChecksum(out / line.substr(5));
        if (!stamp) {
            std::fprintf(stderr, "cannot read %s back\n", line.c_str() + 5);
            return 1;
        }
        // Turns "file a.png" into "file a.png 70000 0a1b2c3d". This must follow the stale check,
        // which takes everything after "file " as the name.
        line += ' ' + *stamp;
    }

    {
        // Written under another name and renamed once complete, so a partly written list never
        // stands as manifest.txt. The enclosing block closes the stream before the rename.
        std::ofstream file(out / "manifest.txt.part");
        for (const std::string& line : manifest) file << line << '\n';
        // Flushing here brings out write errors that buffering still holds back.
        if (!file.flush()) {
            std::fprintf(stderr, "cannot write %s\n", manifestPath.c_str());
            return 1;
        }
    }
    std::filesystem::rename(out / "manifest.txt.part", manifestPath, ec);
    if (ec) {
        std::fprintf(stderr, "cannot write %s: %s\n", manifestPath.c_str(), ec.message().c_str());
        return 1;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("content: %zu files in %.2f s\n", current.size(), seconds);
    return 0;
}
