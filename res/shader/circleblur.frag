#ifdef GL_ES
precision mediump float;
#endif
varying vec4 v_fragmentColor;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform vec2 v_center;
uniform float f_ins;
uniform float f_mlen;
void main() {
    vec2 d = v_texCoord - v_center;
    float amount = clamp(length(d) / f_mlen, 0.0, 1.0) * f_ins;
    vec4 sum = vec4(0.0);
    for (int i = 0; i < 8; ++i)
        sum += texture2D(u_texture, v_texCoord - d * amount * float(i) / 8.0);
    gl_FragColor = sum / 8.0 * v_fragmentColor;
}
