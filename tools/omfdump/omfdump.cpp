// omfdump: shows what an OMF 2 file holds.
//
//   omfdump FILE                 object view as an indented text tree
//   omfdump --json FILE          object view as JSON (the shape documented in omf_json.h)
//   omfdump --container FILE     container view: label, objects, values, names, references
//   omfdump --container --toc    ... plus every TOC entry
//
// Exit status: 0 printed, 1 the file cannot be read (one line on stderr says why), 2 bad usage.
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include <CLI/CLI.hpp>

#include "bento/container_reader.h"
#include "omfread/container_view.h"
#include "omfread/omf_file.h"
#include "omfread/omf_json.h"
#include "omfread/omf_text.h"

namespace {

int Fail(const std::string& path, const std::string& why) {
    std::fprintf(stderr, "omfdump: %s: %s\n", path.c_str(), why.c_str());
    return 1;
}

int DumpContainer(const std::string& path, bool json, bool toc) {
    std::unique_ptr<bento::ContainerReader> reader;
    const bento::Status status = bento::ContainerReader::Open(path.c_str(), &reader);
    if (status != bento::Status::Ok)
        return Fail(path, omfread::OmfFile::DescribeOpenFailure(status));
    omfread::ContainerViewOptions options;
    options.tocEntries = toc;
    if (json) {
        omfread::WriteContainerJson(*reader, options, std::cout);
        std::cout << '\n';
    } else {
        omfread::WriteContainerText(*reader, options, std::cout);
    }
    return 0;
}

int DumpObjects(const std::string& path, bool json) {
    std::string error;
    const auto file = omfread::OmfFile::Open(path.c_str(), &error);
    if (!file)
        return Fail(path, error);
    const nlohmann::json view = omfread::ToJson(*file);
    if (json)
        std::cout << view.dump(2) << '\n';
    else
        std::cout << omfread::ToText(view);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"Shows the container or the OMF 2 object view of an OMF file."};
    bool json = false;
    bool container = false;
    bool toc = false;
    std::string path;
    app.add_flag("--json", json, "print JSON instead of text");
    app.add_flag("--container", container, "print the container view instead of the object view");
    app.add_flag("--toc", toc, "with --container: also list every TOC entry");
    app.add_option("FILE", path, "the OMF file")->required();
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        app.exit(e);
        return 2;
    }
    try {
        return container ? DumpContainer(path, json, toc) : DumpObjects(path, json);
    } catch (const std::exception& e) {
        // The view itself does not throw; this guards against running out of memory.
        return Fail(path, e.what());
    }
}
