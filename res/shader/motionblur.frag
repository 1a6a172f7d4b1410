#ifdef GL_ES
precision mediump float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform vec2 v_ins;
uniform int i_num;
uniform float f_weight;
void main() {
    vec4 sum = texture2D(u_texture, v_texCoord);
    for (int i = 1; i < 32; ++i) {
        if (i >= i_num) break;
        sum += texture2D(u_texture, v_texCoord - v_ins * float(i)) * f_weight;
    }
    gl_FragColor = sum / (1.0 + f_weight * float(i_num - 1)) * v_fragmentColor;
}
