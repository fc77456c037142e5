{
  "log": {"loglevel": "warning", "error": "{{ logoutput }}", "access": "none"},
  "inbounds": [
    {"tag": "socks-in", "protocol": "socks", "listen": "{{ lanInterface }}", "port": {{ socksPort }}, "settings": {"auth": "noauth", "udp": false}},
    {"tag": "probe-in", "protocol": "socks", "listen": "127.0.0.1", "port": {{ probePort }}, "settings": {"auth": "noauth", "udp": false}}
  ],
  "outbounds": [
    {
      "tag": "proxy",
      "protocol": "trojan",
      "settings": {"servers": [{"address": "{{ address }}", "port": {{ port }}, "password": "{{ password }}"}]},
      "streamSettings": {"network": "tcp", "security": "tls", "tlsSettings": {"serverName": "{{ sni }}", "allowInsecure": false}}
    },
    {"tag": "blocked", "protocol": "blackhole", "settings": {}}
  ],
  "routing": {
    "domainStrategy": "AsIs",
    "rules": [
      {"type": "field", "outboundTag": "proxy", "inboundTag": ["probe-in"]},
      {"type": "field", "outboundTag": "blocked", "source": [{{ outsideLan }}]}{{ #lanAccess }},
      {"type": "field", "outboundTag": "blocked", "ip": [{{ thisMachine }}]},
      {"type": "field", "outboundTag": "blocked", "domain": ["regexp:(?i)(^|\\.)localhost\\.?$"]}{{ /lanAccess }}
    ]
  }
}
