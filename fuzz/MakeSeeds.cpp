// Writes the seed inputs of the binary formats, made with the program's own
// encoders so they are what the program really reads: named-data files and
// serialised MPRIS metadata dictionaries. Usage: make-fuzz-seeds CORPUS_FOLDER
// (it fills CORPUS_FOLDER/named_data and CORPUS_FOLDER/mpris_metadata).
#include "NamedDataStore.h"

#include <glib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Makes the file's folder first, so the named_data and mpris_metadata subfolders appear on demand.
// The temporary stream is opened in binary mode, so the bytes land unchanged, and it replaces any
// earlier file of the same name.
void Write(const fs::path& file, const void* data, size_t size) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary)
        .write(static_cast<const char*>(data), std::streamsize(size));
}

// The builder returns a floating reference. Sinking it takes ownership so the final unref frees
// the dictionary. What is written is GVariant's own serialised form, the same bytes the metadata
// fuzz target loads back as a{sv}.
void WriteMetadata(const fs::path& file, GVariant* dictionary) {
    g_variant_ref_sink(dictionary);
    Write(file, g_variant_get_data(dictionary), g_variant_get_size(dictionary));
    g_variant_unref(dictionary);
}

// Builds a string array of type as. An empty list gives an empty array, which the odd seed uses as
// a wrongly typed title.
GVariant* Strings(std::initializer_list<const char*> values) {
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE("as"));
    for (const char* value : values)
        g_variant_builder_add(&builder, "s", value);
    return g_variant_builder_end(&builder);
}

} // namespace

// A wrong argument count prints the usage and returns 2. The corpus folder need not exist yet,
// because Write creates the folders.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-fuzz-seeds CORPUS_FOLDER\n");
        return 2;
    }
    fs::path corpus = argv[1];

    // Eighty bytes from i*7+1 truncated to 8 bits: 1, 8, 15, ... up to 253 at i=36, then 4 at i=37
    // as the value wraps, so the value is long and varied.
    std::vector<uint8_t> folder(80);
    for (size_t i = 0; i < folder.size(); ++i)
        folder[i] = uint8_t(i * 7 + 1);
    // Three stores: none at all, one entry, and three entries that include an empty name and an
    // empty value, so the decoder's edge cases start in the corpus.
    const std::map<std::string, std::vector<uint8_t>, std::less<>> stores[] = {
        {},
        {{"Movies Folder", folder}},
        {{"Movies Folder", folder}, {"", {9, 8, 7}}, {"Empty", {}}},
    };
    // Files are named store-0, store-1 and store-2 in the array's order.
    int n = 0;
    for (const auto& entries : stores) {
        std::vector<uint8_t> bytes = zt::host::EncodeNamedData(entries);
        Write(corpus / "named_data" / ("store-" + std::to_string(n++)), bytes.data(), bytes.size());
    }

    // Every field has the type MPRIS specifies: an object path for the track id, strings, string
    // arrays for artist and genre, and an int64 length in microseconds (545000000 is 545 seconds).
    GVariantBuilder full;
    g_variant_builder_init(&full, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&full, "{sv}", "mpris:trackid",
                          g_variant_new_object_path("/org/mpris/track/1"));
    g_variant_builder_add(&full, "{sv}", "xesam:title", g_variant_new_string("So What"));
    g_variant_builder_add(&full, "{sv}", "xesam:album", g_variant_new_string("Kind of Blue"));
    g_variant_builder_add(&full, "{sv}", "xesam:artist", Strings({"Miles Davis", "John Coltrane"}));
    // One genre string holding a ';' separator, so the seed reaches the code that splits several
    // names.
    g_variant_builder_add(&full, "{sv}", "xesam:genre", Strings({"Jazz;Modal"}));
    g_variant_builder_add(&full, "{sv}", "mpris:length", g_variant_new_int64(545000000));
    WriteMetadata(corpus / "mpris_metadata" / "full", g_variant_builder_end(&full));

    // Each field here has an unexpected type: the artist is a plain string with a separator, the
    // genre is an int32, and the title is an empty array.
    GVariantBuilder odd;
    g_variant_builder_init(&odd, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&odd, "{sv}", "xesam:artist", g_variant_new_string("One; Two"));
    g_variant_builder_add(&odd, "{sv}", "xesam:genre", g_variant_new_int32(7));
    g_variant_builder_add(&odd, "{sv}", "xesam:title", Strings({}));
    WriteMetadata(corpus / "mpris_metadata" / "odd", g_variant_builder_end(&odd));
    return 0;
}
