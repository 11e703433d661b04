// Library version and the debug dumps of blobs and filter sets.

#include <cstdio>
#include <fstream>
#include <string>

#include "internal.h"

// Reports the library version and writes text dumps of blob and filter metadata below
// "./data_blob/". The print functions first pass the caller's name through dump_path, then build a
// record from the format helpers and write it out. For an integer blob, the stored metadata goes
// to the plain file and that of its dequantised copy to ".rawdata", so the two can be compared.
// Pixel values and weights are not part of the records.
extern "C" lib_pictora_cnn_version lib_pictora_cnn_get_version() { return {1, 0, 1}; }

namespace {

// Every value is followed by ", ", the last one too: {3, -1} gives "3, -1, ". An empty list gives
// an empty string.
template <typename V> std::string int_list(const std::vector<V>& v)
{
    std::string s;
    for (V x : v) s += std::to_string(static_cast<int>(x)) + ", ";
    return s;
}

// The caller's name stays below "./data_blob/": no absolute path, no ".." component.
bool dump_path(const char* name, std::string* path)
{
    if (!name) return false;
    const std::string n(name);
    if (n.empty() || n[0] == '/') return false;
    size_t start = 0;
    // Compares whole components, so "a/../b" is refused while "a..b" passes. The bound is <= so
    // that the piece after a final '/' is visited as well; compare accepts a start equal to the
    // length, and the next step then ends the loop.
    while (start <= n.size()) {
        size_t end = n.find('/', start);
        if (end == std::string::npos) end = n.size();
        if (n.compare(start, end - start, "..") == 0) return false;
        start = end + 1;
    }
    *path = "./data_blob/" + n;
    return true;
}

// Replaces an existing file. A failed open is ignored silently: an ofstream does not create
// directories, so without "./data_blob/" nothing is written and the caller is not told.
void write_file(const std::string& path, const std::string& text)
{
    std::ofstream f(path, std::ios::out | std::ios::trunc);
    if (f) f << text;
}

} // namespace

std::string format_value_list(const std::vector<int>& v) { return int_list(v); }
std::string format_value_list(const std::vector<signed char>& v) { return int_list(v); }
std::string format_value_list(const std::vector<unsigned char>& v) { return int_list(v); }
std::string format_value_list(const std::vector<short>& v) { return int_list(v); }
std::string format_value_list(const std::vector<float>& v)
{
    std::string s;
    // Ample for one value: the largest float printed with %.6f has 39 digits before the point.
    char buf[512];
    for (float x : v) {
        std::snprintf(buf, sizeof buf, "%.6f, ", static_cast<double>(x));
        s += buf;
    }
    return s;
}

// Lists metadata only, one line per field. A field with no entries still gets its label, so the
// line layout is the same for every blob.
template <typename T> std::string format_blob_record(const CDataBlob<T>& blob)
{
    std::string s;
    s += "quant_channel_strategy: " + format_value_list(blob.quant_channel_strategy) + "\n";
    s += "maxValue: " + format_value_list(blob.maxValue) + "\n";
    s += "maxValuePerChannel: " + format_value_list(blob.maxValuePerChannel) + "\n";
    s += "scale: " + format_value_list(blob.scale) + "\n";
    s += "bias: " + format_value_list(blob.bias) + "\n";
    return s;
}

template <typename T> std::string format_filter_record(const Filters<T>& f)
{
    std::string s;
    s += "stride: " + std::to_string(f.stride) + "\n";
    s += "pad: " + std::to_string(f.pad) + "\n";
    s += "group_num: " + std::to_string(f.group_num) + "\n";
    s += std::string("perchannel_quant_flag: ") + (f.perchannel_quant_flag ? "1" : "0") + "\n";
    s += "scale: " + format_value_list(f.scale) + "\n";
    return s;
}

// Returns 0 in every case, including a null blob or a refused name, so the result says nothing
// about whether files were written.
template <typename T> int print_feature_blob(const CDataBlob<T>* blob, const char* name)
{
    std::string path;
    if (!blob || !dump_path(name, &path)) return 0;
    // A float blob already holds real values, so it gets no plain file and no conversion.
    if constexpr (std::is_same_v<T, float>) {
        write_file(path + ".rawdata", format_blob_record(*blob));
    } else {
        write_file(path, format_blob_record(*blob));
        CDataBlob<float> real;
        // The cast is needed because the converter takes a non-const source; dequantise reads that
        // source and writes only to real. The strategy {0} carries the blob's own grouping over to
        // the copy.
        convert_type_datablob<T, float>(const_cast<CDataBlob<T>*>(blob), &real, {0});
        write_file(path + ".rawdata", format_blob_record(real));
    }
    write_file(path + ".rawtensor", std::string());
    return 0;
}

template <typename T> int print_filter(const Filters<T>* filters, const char* name)
{
    std::string path;
    if (!filters || !dump_path(name, &path)) return 0;
    // Truncates the files of an earlier dump with the same name. The plain and ".rawdata" files
    // receive the same record, as filters are not dequantised here.
    std::ofstream plain(path, std::ios::out | std::ios::trunc);
    std::ofstream raw(path + ".rawdata", std::ios::out | std::ios::trunc);
    std::ofstream tensor(path + ".rawtensor", std::ios::out | std::ios::trunc);
    if (plain) plain << format_filter_record(*filters);
    if (raw) raw << format_filter_record(*filters);
    return 0;
}

// Explicit instantiations for the supported element types; filter records exist for signed char
// and short only.
template std::string format_blob_record<float>(const CDataBlob<float>&);
template std::string format_blob_record<signed char>(const CDataBlob<signed char>&);
template std::string format_blob_record<unsigned char>(const CDataBlob<unsigned char>&);
template std::string format_blob_record<short>(const CDataBlob<short>&);
template std::string format_blob_record<int>(const CDataBlob<int>&);
template std::string format_filter_record<signed char>(const Filters<signed char>&);
template std::string format_filter_record<short>(const Filters<short>&);
template int print_feature_blob<float>(const CDataBlob<float>*, const char*);
template int print_feature_blob<signed char>(const CDataBlob<signed char>*, const char*);
template int print_feature_blob<unsigned char>(const CDataBlob<unsigned char>*, const char*);
template int print_feature_blob<short>(const CDataBlob<short>*, const char*);
template int print_feature_blob<int>(const CDataBlob<int>*, const char*);
template int print_filter<signed char>(const Filters<signed char>*, const char*);
template int print_filter<short>(const Filters<short>*, const char*);
