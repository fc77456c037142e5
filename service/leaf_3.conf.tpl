{
  "log": {"loglevel": "warning", "error": "{{ logoutput }}", "access": "none"},
  "inbounds": [
    {"tag": "socks-in", "protocol": "socks", "listen": "{{ lanInterface }}", "port": {{ socksPort }}, "settings": {"auth": "noauth", "udp": false}}
  ],
  "outbounds": [
    {
      "tag": "proxy",
      "protocol": "trojan",
      "settings": {"servers": [{"address": "{{ address }}", "port": {{ port }}, "password": "{{ password }}"}]},
      "streamSettings": {"network": "tcp", "security": "tls", "tlsSettings": {"serverName": "{{ sni }}", "allowInsecure": false}}
    }
  ]
}
