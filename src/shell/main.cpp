// zav: the engine and its demonstration game, with the content builder for -watch.
#include "shell/livereload.h"
#include "shell/program.h"
#include "shell/recordplace.h"
#include "zavtool/content_build.h"

int main(int argc, char** argv) {
    SetContentBuilder(&RebuildContentTree);
    SetRecordPlaceFinder(&SourcePlaceOfRecord);
    return RunProgram(argc, argv);
}
