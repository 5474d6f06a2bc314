#pragma once

namespace zelt {

// How one document is processed again; its own header, so that callers that only pass these
// on do not parse the whole pipeline.
struct PipelineOptions {
    // Send every page again and run the document request again.
    bool force = false;
    // Run the document request again even when no page was sent.
    bool reextract = false;
};

}  // namespace zelt
