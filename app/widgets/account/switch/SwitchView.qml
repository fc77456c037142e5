import QtQuick
import Pomarel.Ui
import Pomarel.Account

// "账号切换": the heading, the form in a card, and the service's tip below.
AccountFormFrame {
    title: "账号切换"
    heading: "登录或注册，以切换账号"
}
