import QtQuick
import Pomarel.Ui
import Pomarel.Account

// "账号绑定": the same form in bind mode, with what binding does.
AccountFormFrame {
    title: "账号绑定"
    heading: "登录或注册账号，绑定当前设备"
    subheading: "绑定后权益合并，临时账号将被回收"
}
