# The HTTP companion: every request goes on to the core's SOCKS port, unfiltered. Only this machine
# and the private LAN ranges may use it, whatever address it listens on.
confdir /etc/privoxy
templdir /etc/privoxy/templates
logfile {{ logfile }}
listen-address {{ lanInterface }}:{{ httpPort }}
permit-access 127.0.0.0/8
permit-access 10.0.0.0/8
permit-access 172.16.0.0/12
permit-access 192.168.0.0/16
permit-access 169.254.0.0/16
permit-access [::1]/128
permit-access [fc00::]/7
permit-access [fe80::]/10
forward-socks5 / 127.0.0.1:{{ socksPort }} .
toggle 0
enable-remote-toggle 0
enable-remote-http-toggle 0
enable-edit-actions 0
accept-intercepted-requests 0
