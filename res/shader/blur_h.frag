#ifdef GL_ES
precision mediump float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform int u_tap;
uniform float u_offset[16];
uniform float u_weight[16];
void main() {
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 16; ++i) {
        if (i >= u_tap) break;
        sum += texture2D(u_texture, v_texCoord + vec2(u_offset[i], 0.0)) * u_weight[i];
        if (i > 0) sum += texture2D(u_texture, v_texCoord - vec2(u_offset[i], 0.0)) * u_weight[i];
    }
    gl_FragColor = sum * v_fragmentColor;
}
