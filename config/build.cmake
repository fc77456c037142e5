# Build configuration shared by the client and the reference service.
# Values here are compiled into a generated header; no source file carries them as literals.
# The app key and app id are never stored whole: each is rebuilt at run time from these pieces
# (Base64 text, decoded, then every POMAREL_PIECE_FROM replaced by POMAREL_PIECE_TO).

set(POMAREL_PIECE_FROM "~")
set(POMAREL_PIECE_TO "K")
set(POMAREL_APP_KEY_PIECE1 "UG03cjNsfjl2WDJxVzh0WmM0TmY=")
set(POMAREL_APP_KEY_PIECE2 "NkhqMVllNVVnMExzUWE4V2QyUnQ2WXA0TXgxQg==")
set(POMAREL_APP_ID_PREFIX "pmr")
set(POMAREL_APP_ID_PIECE1 "ZGVzaw==")
set(POMAREL_APP_ID_SUFFIX "-")
set(POMAREL_APP_ID_PIECE2 "MTA5MjE=")

# Service addresses. Tests and the demo override them at run time (--api-root, forced address).
set(POMAREL_DEFAULT_API_ROOT "https://api.pomarel.net")
# The endpoint list: the stored location (default below) first, then the four built-in locations in
# order: a second mirror host, the default root address's host, the raw file in the public repository,
# the same raw file through a download proxy.
set(POMAREL_DEFAULT_CLOUD_API_URL "https://cfg1.pomarel.net:8443/s3c/api-1011fsl.json")
set(POMAREL_CLOUD_API_MIRRORS "https://cfg2.pomarel.net:8443/s3c/api-1011fsl.json;${POMAREL_DEFAULT_API_ROOT}/s3c/api-1011fsl.json;https://raw.githubusercontent.com/pomarel/endpoints/main/api-1011fsl.json;https://dl.pomarel.net/gh/pomarel/endpoints/main/api-1011fsl.json")

# The service's permanent web address, shown on the user home's "关于我们" row when the service
# names none.
set(POMAREL_PERMANENT_WEB_ADDRESS "pomarel.net")

# Header values of every request.
set(POMAREL_CLIENT_LANGUAGE "zh_CN")
set(POMAREL_AGENT_FLAG "official")
