// libcurl's process-wide start-up, shared by the HTTP and mail code.
#pragma once

namespace orvo::detail {

// Runs curl_global_init once per process, before the first handle is made.
void EnsureCurlGlobalInit();

}  // namespace orvo::detail
