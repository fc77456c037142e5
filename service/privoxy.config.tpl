# The HTTP companion: every request goes on to the core's SOCKS port, unfiltered.
confdir /etc/privoxy
templdir /etc/privoxy/templates
logfile {{ logfile }}
listen-address {{ lanInterface }}:{{ httpPort }}
forward-socks5 / 127.0.0.1:{{ socksPort }} .
toggle 0
enable-remote-toggle 0
enable-remote-http-toggle 0
enable-edit-actions 0
accept-intercepted-requests 0
